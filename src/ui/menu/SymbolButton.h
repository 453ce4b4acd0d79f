// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QToolButton>

#include <string>
#include <string_view>

namespace sorrelwick {

/// A plain (or borderless) button showing one named symbol (see Symbols), in a fixed width. It
/// takes no focus unless given a focus policy; with focus it shows the focus ring.
class SymbolButton final : public QToolButton {
public:
    SymbolButton(int pixelSize, int width, QWidget* parent = nullptr);

    void setSymbol(std::string_view name);
    const std::string& symbol() const { return symbol_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int pixelSize_;
    std::string symbol_;
};

} // namespace sorrelwick
