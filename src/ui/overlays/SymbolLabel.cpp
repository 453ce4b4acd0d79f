// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/overlays/SymbolLabel.h"

#include "ui/overlays/Symbols.h"

namespace sorrelwick {

SymbolLabel::SymbolLabel(int pixelSize, QFont::Weight weight, QWidget* parent)
    : QLabel(parent), pixelSize_(pixelSize), weight_(weight) {
    setAlignment(Qt::AlignCenter);
}

void SymbolLabel::setSymbol(std::string_view name) {
    // Nothing is done when the symbol is unchanged and already shown. The empty-text check lets
    // the first call go through even when the name matches the initial empty symbol_.
    if (name == symbol_ && !text().isEmpty()) return;
    symbol_ = std::string(name);
    // The font is set together with the text, since both depend on whether the icon font was
    // loaded.
    setFont(Symbols::font(pixelSize_, weight_));
    setText(Symbols::text(name));
}

} // namespace sorrelwick
