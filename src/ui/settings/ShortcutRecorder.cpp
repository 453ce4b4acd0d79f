// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/settings/ShortcutRecorder.h"

#include "ui/menu/MenuStyle.h"
#include "ui/menu/SymbolButton.h"
#include "ui/settings/KeyMapping.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace sorrelwick {

namespace {

// Every text the recorder shows besides the recorded keys.
namespace text {
constexpr std::string_view clear = "Clear";
constexpr std::string_view pressKeys = "Press the keys\u2026";
constexpr std::string_view clickToRecord = "Click to record";
constexpr std::string_view unusableKey = "This key can't be used in a shortcut";
} // namespace text

} // namespace

/// An application-wide filter that takes every key press while it is installed. It takes the
/// shortcut check before each press as well, so no shortcut or menu accelerator acts on the key.
class ShortcutRecorder::Monitor final : public QObject {
public:
    explicit Monitor(ShortcutRecorder& recorder) : recorder_(recorder) {
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~Monitor() override { QCoreApplication::instance()->removeEventFilter(this); }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::ShortcutOverride) {
            event->accept();
            return true;
        }
        if (event->type() != QEvent::KeyPress) return false;
        auto* key = static_cast<QKeyEvent*>(event);
        recorder_.keyPressed(key->key(), key->modifiers());
        return true;
    }

private:
    ShortcutRecorder& recorder_;
};

ShortcutRecorder::ShortcutRecorder(Binding<std::optional<KeyCombo>> combo, QWidget* parent)
    : QWidget(parent), combo_(std::move(combo)), record_(new QPushButton(this)),
      clear_(new SymbolButton(14, 20, this)), message_(new QLabel(this)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* layout = new QHBoxLayout;
    layout->addWidget(record_, 0, Qt::AlignVCenter);
    layout->addWidget(clear_, 0, Qt::AlignVCenter);
    layout->addStretch(1);
    column->addLayout(layout);
    column->addWidget(message_);

    record_->setFont(menu::font(13, QFont::Medium));
    record_->setMinimumWidth(140);
    record_->setFocusPolicy(Qt::StrongFocus);
    connect(record_, &QPushButton::clicked, this, [this] { recording_ ? stop() : start(); });

    clear_->setSymbol("xmark.circle.fill");
    clear_->setToolTip(menu::text(text::clear));
    clear_->setAccessibleName(menu::text(text::clear));
    clear_->setFocusPolicy(Qt::StrongFocus);
    menu::makeSecondary(*clear_);

    message_->setObjectName(QStringLiteral("message"));
    message_->setFont(menu::caption());
    message_->setWordWrap(true);
    menu::makeSecondary(*message_);
    connect(clear_, &QToolButton::clicked, this, [this] {
        combo_.set(std::nullopt);
        refresh();
    });
    refresh();
}

ShortcutRecorder::~ShortcutRecorder() {
    // What the binding reaches may already be gone: only the monitor is taken down.
    if (monitor_) QCoreApplication::instance()->removeEventFilter(monitor_.get());
}

void ShortcutRecorder::start() {
    recording_ = true;
    unusableKey_ = false;
    monitor_ = std::make_unique<Monitor>(*this);
    refresh();
}

void ShortcutRecorder::stop() {
    if (!recording_ && !monitor_) return;
    recording_ = false;
    unusableKey_ = false;
    if (monitor_) {
        // Off at once; deleted later, as this may run inside the monitor's own filter.
        QCoreApplication::instance()->removeEventFilter(monitor_.get());
        monitor_.release()->deleteLater();
    }
    refresh();
}

void ShortcutRecorder::keyPressed(int key, Qt::KeyboardModifiers modifiers) {
    if (KeyMapping::isEscapeAlone(key, modifiers)) {
        stop();
        return;
    }
    // Modifiers alone, and keys that have no code to press later, leave the recorder waiting;
    // only the second kind is worth a word.
    if (KeyMapping::isModifierKey(key)) return;
    const auto event = KeyMapping::keyEvent(key, modifiers);
    if (!event) {
        unusableKey_ = true;
        refresh();
        return;
    }
    combo_.set(KeyCombo::fromEvent(*event));
    stop();
}

void ShortcutRecorder::refresh() {
    const std::optional<KeyCombo> combo = combo_.get();
    if (recording_)
        record_->setText(menu::text(text::pressKeys));
    else if (combo)
        record_->setText(menu::text(combo->shownText()));
    else
        record_->setText(menu::text(text::clickToRecord));

    QPalette tint = palette();
    if (recording_) {
        tint.setColor(QPalette::Button, palette().color(QPalette::Highlight));
        tint.setColor(QPalette::ButtonText, palette().color(QPalette::HighlightedText));
    }
    record_->setPalette(tint);
    clear_->setVisible(combo.has_value() && !recording_);
    message_->setText(menu::text(text::unusableKey));
    message_->setVisible(recording_ && unusableKey_);
}

void ShortcutRecorder::hideEvent(QHideEvent* event) {
    // Hidden with its window or a parent: a monitor must not outlive what shows it.
    stop();
    QWidget::hideEvent(event);
}

} // namespace sorrelwick
