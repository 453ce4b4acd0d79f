// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLabel>

#include <string>
#include <string_view>

namespace sorrelwick {

/// A label showing one named symbol (see Symbols).
class SymbolLabel final : public QLabel {
public:
    SymbolLabel(int pixelSize, QFont::Weight weight, QWidget* parent = nullptr);

    void setSymbol(std::string_view name);
    const std::string& symbol() const { return symbol_; }

private:
    int pixelSize_;
    QFont::Weight weight_;
    std::string symbol_;
};

} // namespace sorrelwick
