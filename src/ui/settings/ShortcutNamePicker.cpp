// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/settings/ShortcutNamePicker.h"

#include "actions/SystemActions.h"
#include "platform/BackgroundQueue.h"
#include "platform/ShortcutsLocation.h"
#include "ui/menu/MenuStyle.h"
#include "ui/menu/SymbolButton.h"
#include "ui/menu/WrappingLabel.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QThreadPool>
#include <QVBoxLayout>
#include <QWidgetAction>

namespace sorrelwick {
namespace {

// Around the note of an empty list, as around a menu's entries.
constexpr int noteMargin = 8;

// Every text the picker shows.
namespace text {
// The placeholder shows only while the field is empty, which is also when the binding holds no
// name.
constexpr std::string_view placeholder = "Script name";
constexpr std::string_view noneFound = "No scripts found";
// The caption puts the folder, as ShortcutsLocation shows it, between this and whereAfter.
constexpr std::string_view whereBefore = "Put a script or program in ";
constexpr std::string_view whereAfter = "; Sorrelwick runs it by name.";
} // namespace text

/// Where the Shortcuts the picker lists are made, named as the user finds the folder.
QString whereCaption() {
    return menu::text(text::whereBefore) +
           QString::fromStdString(ShortcutsLocation::shown(ShortcutsLocation::folder())) +
           menu::text(text::whereAfter);
}

// A function-local static, so every picker shares one cache. It stays nullopt until a listing
// comes back; an empty vector means a listing found no Shortcuts. It is written only inside the
// queued call on the main thread.
std::optional<std::vector<std::string>>& cached() {
    static std::optional<std::vector<std::string>> names;
    return names;
}

// Returned by reference so that ListingScope can swap it with std::exchange. By default it asks
// SystemActions for the names.
ShortcutNamePicker::Lister& currentLister() {
    static ShortcutNamePicker::Lister lister = [] { return SystemActions::shared().shortcutNames(); };
    return lister;
}

// Null means listings run on the global thread pool; ListingScope may set a queue.
BackgroundQueue*& currentQueue() {
    static BackgroundQueue* queue = nullptr;
    return queue;
}

void runInBackground(std::function<void()> task) {
    if (BackgroundQueue* queue = currentQueue())
        queue->async(std::move(task));
    else
        QThreadPool::globalInstance()->start(std::move(task));
}

} // namespace

// The names passed in fill the menu at once. The shared listing is only started from showEvent,
// once the picker is shown.
ShortcutNamePicker::ShortcutNamePicker(Binding<std::optional<std::string>> name,
                                       std::vector<std::string> names, QWidget* parent)
    : QWidget(parent), name_(std::move(name)), field_(new QLineEdit(this)),
      menuButton_(new SymbolButton(14, 24, this)), menu_(new QMenu(this)),
      caption_(new WrappingLabel(whereCaption(), this)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto* row = new QHBoxLayout;
    row->addWidget(field_, 1, Qt::AlignVCenter);
    row->addWidget(menuButton_, 0, Qt::AlignVCenter);
    column->addLayout(row);
    // As wide as the field, and as tall as its lines need at that width.
    column->addWidget(caption_);

    field_->setPlaceholderText(menu::text(text::placeholder));
    // textEdited fires only for the user's edits, not for setText, so refresh never writes back
    // into the binding. Clearing the field stores nullopt rather than an empty name.
    connect(field_, &QLineEdit::textEdited, this, [this](const QString& text) {
        name_.set(text.isEmpty() ? std::nullopt : std::optional(text.toStdString()));
    });

    menuButton_->setSymbol("list.bullet");
    menuButton_->setFocusPolicy(Qt::StrongFocus);
    menuButton_->setAccessibleName(QStringLiteral("Scripts"));
    menuButton_->setMenu(menu_);
    menuButton_->setPopupMode(QToolButton::InstantPopup);
    // Appended to the button's existing style sheet, so the drop-down arrow is hidden without
    // losing the rest of its style.
    menuButton_->setStyleSheet(menuButton_->styleSheet() +
                               QStringLiteral(" QToolButton::menu-indicator { image: none; width: 0; }"));
    menuButton_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    caption_->setObjectName(QStringLiteral("caption"));
    caption_->setTextFormat(Qt::PlainText);
    caption_->setFont(menu::caption());
    menu::makeSecondary(*caption_);

    setNames(std::move(names));
    refresh();
}

ShortcutNamePicker::~ShortcutNamePicker() = default;

const std::optional<std::vector<std::string>>& ShortcutNamePicker::cache() {
    return cached();
}

void ShortcutNamePicker::refresh() {
    // A binding with no name shows as an empty field. The text is set only when it differs, so
    // typing is not disturbed.
    const QString text = QString::fromStdString(name_.get().value_or(std::string()));
    if (field_->text() != text) field_->setText(text);
}

void ShortcutNamePicker::setNames(std::vector<std::string> names) {
    names_ = std::move(names);
    // Each call rebuilds the menu from names_, so entries from an earlier list are removed first.
    menu_->clear();
    if (names_.empty()) {
        // A note in the secondary colour, not a disabled entry: a style draws those faint.
        auto* note = new QWidgetAction(menu_);
        note->setText(menu::text(text::noneFound));
        auto* label = menu::label(note->text(), menu_->font());
        label->setObjectName(QStringLiteral("noneFound"));
        label->setContentsMargins(noteMargin, noteMargin / 2, noteMargin, noteMargin / 2);
        menu::makeSecondary(*label);
        note->setDefaultWidget(label);
        menu_->addAction(note);
    }
    for (const std::string& n : names_) {
        // n is captured by value, so each entry sets its own name. refresh is then called because
        // setting the binding does not update the field.
        connect(menu_->addAction(QString::fromStdString(n)), &QAction::triggered, this, [this, n] {
            name_.set(n);
            refresh();
        });
    }
}

void ShortcutNamePicker::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Once a listing has finished, no other is started. A picker shown after that keeps the names
    // it was built with.
    if (cached()) return;
    // Every picker shown before the first listing is back starts its own; each one that
    // finishes fills the cache.
    runInBackground([list = currentLister(), self = QPointer<ShortcutNamePicker>(this)] {
        std::vector<std::string> names = list();
        // The names go back to the main thread through a queued call on the application object, so
        // the cache and the menu are only touched there.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [names = std::move(names), self] {
                cached() = names;
                if (self) self->setNames(names);
            },
            Qt::QueuedConnection);
    });
}

// The new lister and queue take effect now, and the previous ones are kept for the destructor.
ShortcutNamePicker::ListingScope::ListingScope(Lister lister, BackgroundQueue* queue)
    : previousLister_(std::exchange(currentLister(), std::move(lister))),
      previousQueue_(std::exchange(currentQueue(), queue)) {}

ShortcutNamePicker::ListingScope::~ListingScope() {
    currentLister() = std::move(previousLister_);
    currentQueue() = previousQueue_;
    // Forgetting the cache makes the next picker shown list again.
    cached().reset();
}

} // namespace sorrelwick
