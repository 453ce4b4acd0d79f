// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/Contrast.h"
#include "ui/overlays/Symbols.h"

#include <QColor>
#include <QPainter>
#include <QWidget>

#include <string>
#include <string_view>

namespace sorrelwick {

/// A symbol in a zone's colour on a rounded patch of the same colour: the summary rows' and the
/// inspector header's icons.
class SymbolChip final : public QWidget {
public:
    static constexpr double patchOpacity = 0.16;

    SymbolChip(int side, double radius, int symbolSize, QWidget* parent = nullptr)
        : QWidget(parent), radius_(radius), symbolSize_(symbolSize) {
        setFixedSize(side, side);
    }

    void setSymbol(std::string_view name, QColor color) {
        symbol_ = std::string(name);
        color_ = color;
        update();
    }
    const std::string& symbol() const { return symbol_; }
    QColor color() const { return color_; }

    /// Draws a chip at `box` on `behind` without a widget, for views that paint their rows
    /// themselves. The symbol takes a shade of the colour that reads on the patch.
    static void paint(QPainter& p, const QRectF& box, double radius, int symbolSize, std::string_view symbol,
                      QColor color, QColor behind) {
        QColor patch = color;
        patch.setAlphaF(static_cast<float>(color.alphaF() * patchOpacity));
        p.save();
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(patch);
        p.drawRoundedRect(box, radius, radius);
        p.setPen(contrast::readable(color, contrast::over(patch, behind)));
        p.setFont(Symbols::font(symbolSize, QFont::DemiBold));
        p.drawText(box, Qt::AlignCenter, Symbols::text(symbol));
        p.restore();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        paint(p, QRectF(rect()), radius_, symbolSize_, symbol_, color_, palette().color(QPalette::Window));
    }

private:
    double radius_;
    int symbolSize_;
    std::string symbol_;
    QColor color_;
};

} // namespace sorrelwick
