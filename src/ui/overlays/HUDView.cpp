// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/overlays/HUDView.h"

#include "overlays/HUDModel.h"
#include "ui/overlays/CapsuleBar.h"
#include "ui/overlays/OverlayStyle.h"
#include "ui/overlays/SymbolLabel.h"

#include <QBoxLayout>
#include <QLabel>
#include <QStackedLayout>

#include <cmath>

namespace sorrelwick {

namespace {

constexpr QChar quarterMark(0x00BC); // "¼"

// Plain text format keeps a title or subtitle that comes from the model from being read as rich
// text; the colour goes into the palette's WindowText role.
QLabel* textLabel(QWidget* parent, int pixelSize, QFont::Weight weight, const QColor& color,
                  const char* name) {
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setFont(overlay::systemFont(pixelSize, weight));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// Changes only WindowText on a copy of the label's palette, so the label's other roles stay as
// they were.
void setTextColor(QLabel& label, const QColor& color) {
    QPalette palette = label.palette();
    palette.setColor(QPalette::WindowText, color);
    label.setPalette(palette);
}

} // namespace

LevelHUD::LevelHUD(QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setSpacing(10);
    column->setContentsMargins(0, 14, 0, 14);

    number_ = textLabel(this, 12, QFont::DemiBold, overlay::secondary(), "meterValue");
    number_->setFixedHeight(14);
    number_->setAlignment(Qt::AlignCenter);
    column->addWidget(number_);

    bar_ = new CapsuleBar(Qt::Vertical, this);
    bar_->setObjectName(QStringLiteral("meterBar"));
    bar_->setFixedWidth(14);
    // Stretch factor 1: the bar takes all the height left over by the fixed-height number, symbol
    // and mark.
    column->addWidget(bar_, 1, Qt::AlignHCenter);

    symbol_ = new SymbolLabel(17, QFont::DemiBold, this);
    symbol_->setObjectName(QStringLiteral("meterSymbol"));
    symbol_->setFixedHeight(20);
    setTextColor(*symbol_, overlay::primary());
    column->addWidget(symbol_);

    quarter_ = textLabel(this, 10, QFont::Bold, overlay::secondary(), "meterQuarter");
    quarter_->setFixedHeight(10);
    quarter_->setAlignment(Qt::AlignCenter);
    // The mark's text is set only once; set() changes its colour and nothing else.
    quarter_->setText(quarterMark);
    column->addWidget(quarter_);
}

std::string_view LevelHUD::symbolFor(EdgeControl control, float value, bool muted) {
    switch (control) {
    case EdgeControl::volume:
        if (muted) return "speaker.slash.fill";
        if (value <= 0.001f) return "speaker.fill";
        if (value < 0.34f) return "speaker.wave.1.fill";
        if (value < 0.67f) return "speaker.wave.2.fill";
        return "speaker.wave.3.fill";
    case EdgeControl::brightness:
        return value < 0.5f ? "sun.min.fill" : "sun.max.fill";
    case EdgeControl::keyboard:
        break;
    }
    return "light.max";
}

void LevelHUD::set(EdgeControl control, float value, bool muted, bool fine) {
    // refresh passes 0 as the value when muted, so the bar empties while the text reads "Muted".
    number_->setText(muted ? QStringLiteral("Muted") : HUDView::percent(value));
    // The bar is drawn as filled only above 0.001, the same cut-off that picks speaker.fill.
    bar_->setLevel(value, value > 0.001f);
    symbol_->setSymbol(symbolFor(control, value, muted));
    // The mark keeps its place when hidden, so the meter does not jump.
    setTextColor(*quarter_, fine ? overlay::secondary() : QColor(Qt::transparent));
}

HUDView::HUDView(HUDModel& model, QWidget* parent) : QWidget(parent), model_(model) {
    pages_ = new QStackedLayout(this);
    pages_->setContentsMargins(0, 0, 0, 0);
    // No size constraint, so the panel's frame decides the size and the pages fit into it.
    pages_->setSizeConstraint(QLayout::SetNoConstraint);

    card_ = new QWidget(this);
    {
        auto* outer = new QHBoxLayout(card_);
        outer->setContentsMargins(18, 0, 18, 0);
        auto* row = new QHBoxLayout();
        row->setSpacing(12);
        cardSymbol_ = new SymbolLabel(20, QFont::DemiBold, card_);
        cardSymbol_->setObjectName(QStringLiteral("cardSymbol"));
        setTextColor(*cardSymbol_, overlay::primary());
        row->addWidget(cardSymbol_, 0, Qt::AlignVCenter);
        auto* texts = new QVBoxLayout();
        texts->setSpacing(1);
        title_ = textLabel(card_, 15, QFont::DemiBold, overlay::primary(), "title");
        subtitle_ = textLabel(card_, 12, QFont::Normal, overlay::secondary(), "subtitle");
        texts->addWidget(title_);
        texts->addWidget(subtitle_);
        row->addLayout(texts);
        outer->addLayout(row);
        outer->setAlignment(row, Qt::AlignCenter);
    }
    pages_->addWidget(card_);

    keyboard_ = new QWidget(this);
    {
        auto* row = new QHBoxLayout(keyboard_);
        row->setContentsMargins(18, 0, 18, 0);
        row->setSpacing(12);
        keyboardSymbol_ = new SymbolLabel(17, QFont::DemiBold, keyboard_);
        keyboardSymbol_->setObjectName(QStringLiteral("keyboardSymbol"));
        keyboardSymbol_->setFixedWidth(22);
        setTextColor(*keyboardSymbol_, overlay::primary());
        row->addWidget(keyboardSymbol_, 0, Qt::AlignVCenter);
        keyboardBar_ = new CapsuleBar(Qt::Horizontal, keyboard_);
        keyboardBar_->setObjectName(QStringLiteral("keyboardBar"));
        keyboardBar_->setFixedHeight(12);
        row->addWidget(keyboardBar_, 1, Qt::AlignVCenter);
        keyboardValue_ = textLabel(keyboard_, 12, QFont::DemiBold, overlay::secondary(), "keyboardValue");
        // Fixed width, so a changing number never moves the bar.
        keyboardValue_->setFixedWidth(26);
        keyboardValue_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        row->addWidget(keyboardValue_, 0, Qt::AlignVCenter);
    }
    pages_->addWidget(keyboard_);

    meter_ = new LevelHUD(this);
    meter_->setObjectName(QStringLiteral("meter"));
    pages_->addWidget(meter_);

    // Made last, once every widget that refresh touches exists. The refresh call right after it
    // shows the model's current kind without waiting for a change.
    redraw_.emplace(this, model_.willChange, [this] { refresh(); });
    refresh();
}

HUDView::~HUDView() = default;

QString HUDView::percent(float level) {
    // Not clamped: 0.456 gives "46", 1.0 gives "100" and 1.2 gives "120".
    return QString::number(std::lround(static_cast<double>(level) * 100));
}

void HUDView::showCard(const HUDKind::Media& media) {
    cardSymbol_->setSymbol(media.symbol);
    title_->setText(QString::fromStdString(media.title));
    subtitle_->setText(QString::fromStdString(media.subtitle));
    // An empty subtitle is hidden, so the title sits centred alone beside the symbol.
    subtitle_->setVisible(!media.subtitle.empty());
    layout_ = Layout::card;
    pages_->setCurrentWidget(card_);
}

void HUDView::showKeyboard(const HUDKind::Level& level) {
    // Below 0.01 shows the dim symbol and an empty bar. In fine mode the quarter mark stands in
    // for the percentage.
    keyboardSymbol_->setSymbol(level.level < 0.01f ? "light.min" : "light.max");
    keyboardBar_->setLevel(level.level, level.level >= 0.01f);
    keyboardValue_->setText(level.fine ? QString(quarterMark) : percent(level.level));
    layout_ = Layout::keyboardBar;
    pages_->setCurrentWidget(keyboard_);
}

// Any kind that is not Media is read as Level.
void HUDView::refresh() {
    const HUDKind& kind = model_.kind();
    if (const auto* media = kind.as<HUDKind::Media>()) {
        showCard(*media);
        return;
    }
    const auto& level = *kind.as<HUDKind::Level>();
    // The keyboard light gets the horizontal bar page; volume and brightness go to the vertical
    // meter.
    if (level.control == EdgeControl::keyboard) {
        showKeyboard(level);
        return;
    }
    meter_->set(level.control, level.muted ? 0.0f : level.level, level.muted, level.fine);
    layout_ = Layout::meter;
    pages_->setCurrentWidget(meter_);
}

} // namespace sorrelwick
