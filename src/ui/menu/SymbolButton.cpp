#include "ui/menu/SymbolButton.h"

#include "ui/FocusRing.h"
#include "ui/overlays/Symbols.h"

#include <QPainter>

namespace sorrelwick {

SymbolButton::SymbolButton(int pixelSize, int width, QWidget* parent)
    : QToolButton(parent), pixelSize_(pixelSize) {
    setAutoRaise(true);
    setToolButtonStyle(Qt::ToolButtonTextOnly);
    setFocusPolicy(Qt::NoFocus);
    setFixedWidth(width);
    setStyleSheet(QStringLiteral("QToolButton { border: none; padding: 0; background: transparent; }"));
}

void SymbolButton::setSymbol(std::string_view name) {
    if (name == symbol_ && !text().isEmpty()) return;
    symbol_ = std::string(name);
    setFont(Symbols::font(pixelSize_, QFont::Normal));
    setText(Symbols::text(name));
}

void SymbolButton::paintEvent(QPaintEvent* event) {
    QToolButton::paintEvent(event);
    QPainter p(this);
    focusRing::paint(p, *this, QRectF(rect()), 5);
}

} // namespace sorrelwick
