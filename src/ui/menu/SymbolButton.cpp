// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/menu/SymbolButton.h"

#include "ui/FocusRing.h"
#include "ui/menu/MenuStyle.h"
#include "ui/overlays/Symbols.h"

#include <QPainter>

namespace sorrelwick {

SymbolButton::SymbolButton(int pixelSize, int width, QWidget* parent)
    : QToolButton(parent), pixelSize_(pixelSize) {
    setAutoRaise(true);
    setToolButtonStyle(Qt::ToolButtonTextOnly);
    setFocusPolicy(Qt::NoFocus);
    setFixedWidth(width);
    // Drops the tool button's frame, padding and background, so only the glyph shows within the
    // fixed width.
    setStyleSheet(QStringLiteral("QToolButton { border: none; padding: 0; background: transparent; }"));
    // The style sheet fixes the palette it found; take the glyph's colours from each new one.
    menu::followPalette(*this, [](QWidget& w, const QPalette& app) {
        QPalette p = w.palette();
        // Only ButtonText is copied from the application palette, in each of the three colour
        // groups. All other roles keep what the style sheet fixed.
        for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            p.setColor(group, QPalette::ButtonText, app.color(group, QPalette::ButtonText));
        w.setPalette(p);
    });
}

void SymbolButton::setSymbol(std::string_view name) {
    // Repeating the shown symbol is skipped. An empty text still forces the set, so a button with
    // no text yet always gets its font and glyph.
    if (name == symbol_ && !text().isEmpty()) return;
    symbol_ = std::string(name);
    setFont(Symbols::font(pixelSize_, QFont::Normal));
    setText(Symbols::text(name));
}

void SymbolButton::paintEvent(QPaintEvent* event) {
    QToolButton::paintEvent(event);
    QPainter p(this);
    // Painted after the tool button's own drawing so the ring lies on top, with 5 as its corner
    // radius.
    focusRing::paint(p, *this, QRectF(rect()), 5);
}

} // namespace sorrelwick
