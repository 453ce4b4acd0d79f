// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/menu/GestureCheatSheet.h"

#include "model/Preferences.h"
#include "ui/menu/OneLineLabel.h"
#include "ui/overlays/Symbols.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace sorrelwick {

namespace {

QString qs(const std::string& s) {
    return QString::fromStdString(s);
}

/// A symbol in its zone colour on a faint rounded square of the same colour.
class Chip final : public QWidget {
public:
    Chip(const std::string& symbol, Color color, QWidget* parent)
        : QWidget(parent), symbol_(symbol), color_(color) {
        // The chip's fixed 22 by 22 size keeps the symbol column of every row aligned.
        setFixedSize(22, 22);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        // qcolor multiplies the colour's alpha by 0.16, so a fully opaque zone colour gives a
        // patch with alpha 0.16.
        const QColor patch = menu::qcolor(color_, 0.16);
        p.setBrush(patch);
        p.drawRoundedRect(QRectF(rect()), 6, 6);
        // A shade of the zone's colour that reads on the patch.
        p.setPen(contrast::readable(menu::qcolor(color_),
                                    contrast::over(patch, palette().color(QPalette::Window))));
        p.setFont(Symbols::font(11, QFont::DemiBold));
        p.drawText(rect(), Qt::AlignCenter, Symbols::text(symbol_));
    }

private:
    std::string symbol_;
    Color color_;
};

// A row's object name is its line's id, so each row can be found by that id; the chip comes first,
// then the action set above the place and how.
QWidget* lineRow(const CheatSheet::Line& line, QWidget* parent) {
    auto* row = new QWidget(parent);
    row->setObjectName(qs(line.id));
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(9);
    auto* chip = new Chip(line.symbol, line.color, row);
    chip->setObjectName(QStringLiteral("chip"));
    h->addWidget(chip, 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    auto* action = new OneLineLabel(qs(line.action), row);
    action->setFont(menu::callout());
    action->setObjectName(QStringLiteral("action"));
    // U+00B7 is a middle dot; for example, place "Top edge" and how "Slide" give "Top edge ·
    // Slide".
    auto* where = new OneLineLabel(qs(line.place + " \u00B7 " + line.how), row);
    where->setFont(menu::caption());
    where->setObjectName(QStringLiteral("where"));
    menu::makeSecondary(*where);
    texts->addWidget(action);
    texts->addWidget(where);
    h->addLayout(texts);
    h->addSpacing(4);
    // The stretch after the texts keeps a row's content to the left when the list is wider than
    // the row.
    h->addStretch(1);
    return row;
}

} // namespace

GestureCheatSheet::GestureCheatSheet(Preferences& prefs, QWidget* parent)
    : QWidget(parent), prefs_(prefs), redraw_(this, [this] { redraw(); }) {
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(8);

    empty_ = menu::label(QString::fromUtf8(CheatSheet::emptyText.data(), CheatSheet::emptyText.size()),
                         menu::callout(), this);
    empty_->setObjectName(QStringLiteral("empty"));
    menu::makeSecondary(*empty_);
    page->addWidget(empty_);

    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("scroll"));
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // widgetResizable makes list_ take the viewport's width, and with the horizontal bar always
    // off, the rows never scroll sideways.
    scroll_->setWidgetResizable(true);
    // The viewport and the list both skip filling their background, so the page's own background
    // shows through the scroll area.
    scroll_->viewport()->setAutoFillBackground(false);
    list_ = new QWidget;
    list_->setObjectName(QStringLiteral("list"));
    list_->setAutoFillBackground(false);
    rows_ = new QVBoxLayout(list_);
    rows_->setContentsMargins(0, 0, 0, 0);
    rows_->setSpacing(6);
    scroll_->setWidget(list_);
    page->addWidget(scroll_);

    hint_ = menu::label(QString::fromUtf8(CheatSheet::hint.data(), CheatSheet::hint.size()), menu::caption(),
                        this);
    hint_->setObjectName(QStringLiteral("hint"));
    menu::makeSecondary(*hint_);
    page->addWidget(hint_);

    change_ = new QPushButton(menu::text(CheatSheet::changeGestures), this);
    change_->setObjectName(QStringLiteral("changeGestures"));
    change_->setFlat(true);
    change_->setFont(menu::caption());
    change_->setCursor(Qt::PointingHandCursor);
    change_->setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 0; text-align: left; }"));
    // The link colour comes from the palette's Link role and is applied again whenever the palette
    // changes.
    menu::followPalette(
        *change_, [](QWidget& w, const QPalette& p) { menu::setTextColor(w, p.color(QPalette::Link)); });
    // A click only fires settingsRequested; opening the settings is up to whoever is connected.
    connect(change_, &QPushButton::clicked, this, [this] { settingsRequested(); });
    page->addWidget(change_, 0, Qt::AlignLeft);

    redraw_.watch(prefs_.willChange);
    redraw();
}

void GestureCheatSheet::redraw() {
    const GestureMap& map = prefs_.map();
    auto lines = CheatSheet::lines(map);
    // Rows are rebuilt only when the computed lines differ from those shown or the layout has no
    // rows, which also covers the first call.
    if (lines != lines_ || rows_->count() == 0) {
        lines_ = std::move(lines);
        // takeAt returns null once the layout is empty, which ends the loop; each item is deleted
        // together with its widget.
        while (QLayoutItem* item = rows_->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        for (const Line& line : lines_)
            rows_->addWidget(lineRow(line, list_));
    }
    // Exactly one of the empty text and the list is visible at a time.
    empty_->setVisible(lines_.empty());
    scroll_->setVisible(!lines_.empty());
    // Short lists take only the height they need; longer ones scroll.
    const int needed = list_->sizeHint().height();
    // For example, with a limit of 300, a list wanting 150 points gets 150 and no bar, and one
    // wanting 400 gets 300 with a bar that is always shown.
    scroll_->setFixedHeight(std::min(needed, CheatSheet::maxListHeight));
    scroll_->setVerticalScrollBarPolicy(needed > CheatSheet::maxListHeight ? Qt::ScrollBarAlwaysOn
                                                                           : Qt::ScrollBarAlwaysOff);
    hint_->setVisible(CheatSheet::showsHint(map));
    // Only a top-level sheet resizes itself; inside another window, the parent's layout sizes it.
    if (isWindow()) adjustSize();
}

} // namespace sorrelwick
