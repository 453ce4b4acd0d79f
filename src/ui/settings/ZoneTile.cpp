// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/settings/ZoneTile.h"

#include "ui/Contrast.h"
#include "ui/FocusRing.h"
#include "ui/menu/MenuStyle.h"
#include "ui/overlays/Symbols.h"
#include "ui/settings/PadEditor.h"

#include <QEnterEvent>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace sorrelwick {

namespace {

// The dashed outline keeps the faintness it had beside the secondary text.
constexpr double dashOpacity = 0.55 * 0.35;

// Symbols in tiles always come through this font, whatever size and weight the line asks for.
QFont symbolFont(int size, QFont::Weight weight) {
    return Symbols::font(size, weight);
}

/// Draws a symbol centred in `box`.
void drawSymbol(QPainter& p, const QRectF& box, const std::string& name, int size, QFont::Weight weight) {
    // Symbols::text turns the symbol's name into the string that the symbol font draws.
    p.setFont(symbolFont(size, weight));
    p.drawText(box, Qt::AlignCenter, Symbols::text(name));
}

} // namespace

// The exact frame is kept while the widget's geometry is the smallest whole-pixel rectangle around
// it. A frame at x 10.5 with width 20 gives geometry x 10 with width 21, and shape() then places
// the tile at 0.5.
ZoneTile::ZoneTile(QRectF frame, Layout layout, std::optional<QString> caption, std::function<void()> tap,
                   QWidget* parent)
    : ClickableWidget(std::move(tap), parent), frame_(frame), layout_(layout), caption_(std::move(caption)) {
    setGeometry(frame.toAlignedRect());
}

void ZoneTile::setState(ZoneInfo info, bool selected) {
    info_ = std::move(info);
    selected_ = selected;
    // The tooltip reads "title: action", and the same title and action serve as the accessible
    // name and description.
    setToolTip(menu::text(info_.title) + QStringLiteral(": ") + menu::text(info_.action));
    setAccessibleName(menu::text(info_.title));
    setAccessibleDescription(menu::text(info_.action));
    update();
}

// Four levels: on 0.22, or 0.32 under the pointer; off 0.04, or 0.10 under the pointer.
double ZoneTile::fillOpacity() const {
    if (info_.isOn) return hover() ? 0.32 : 0.22;
    return hover() ? 0.10 : 0.04;
}

ZoneTile::Border ZoneTile::borderKind() const {
    // The selection comes before on and off, so a selected zone that is off shows the ring and not
    // the dashes.
    if (selected_) return Border::ring;
    return info_.isOn ? Border::none : Border::dashed;
}

QColor ZoneTile::foreground() const {
    return info_.isOn ? menu::qcolor(info_.color) : menu::primary(*this, menu::secondaryOpacity);
}

QColor ZoneTile::ground() const {
    // Builds the same layers as painted: the pad's fill over the window, then the tile's fill at
    // fillOpacity over that. ink's contrast is therefore judged against the colour actually on
    // screen.
    const QColor pad =
        contrast::over(menu::primary(*this, PadEditor::fillOpacity), palette().color(QPalette::Window));
    return contrast::over(menu::qcolor(info_.color, fillOpacity()), pad);
}

QColor ZoneTile::ink(double opacity) const {
    // Fades by scaling the alpha, so an opaque colour at opacity 0.7 gets an alpha of 0.7. It is
    // then flattened over the ground and handed to contrast::readable.
    QColor faded = foreground();
    faded.setAlphaF(static_cast<float>(faded.alphaF() * opacity));
    const QColor behind = ground();
    return contrast::readable(contrast::over(faded, behind), behind);
}

QColor ZoneTile::borderColor() const {
    switch (borderKind()) {
    case Border::ring:
        return menu::qcolor(info_.color);
    case Border::dashed:
        return menu::primary(*this, dashOpacity);
    case Border::none:
        break;
    }
    return Qt::transparent;
}

// Wide: the action or the caption (else "Add") with the symbol, or with "plus" when off; an on
// zone adds its detail or its caption as a second line. Small: the zone's symbol alone, even when
// off. Regular: one row per mark, and a mark without a symbol shows "plus" at 0.4 opacity; without
// marks, one 14-pixel icon.
std::vector<ZoneTile::Line> ZoneTile::lines() const {
    const bool on = info_.isOn;
    std::vector<Line> out;
    switch (layout_) {
    case Layout::wide: {
        const QString first = on ? menu::text(info_.action) : caption_.value_or(QStringLiteral("Add"));
        out.push_back({on ? info_.symbol : "plus", first, 1.0, 12, 12, QFont::Medium});
        if (!on) break;
        if (info_.detail)
            out.push_back({"", menu::text(*info_.detail), 0.8, 0, 10, QFont::Medium, 0.7});
        else if (caption_)
            out.push_back({"", *caption_, 0.7, 0, 10, QFont::Normal});
        break;
    }
    case Layout::small:
        out.push_back({info_.symbol, {}, 1.0, 12, 0, QFont::Normal});
        break;
    case Layout::regular:
        for (const ZoneInfo::Mark& mark : info_.marks)
            out.push_back({mark.symbol.value_or("plus"), menu::text(mark.label), mark.symbol ? 1.0 : 0.4, 11,
                           10, QFont::ExtraBold});
        if (info_.marks.empty()) out.push_back({on ? info_.symbol : "plus", {}, 1.0, 14, 0, QFont::Normal});
        break;
    }
    return out;
}

QRectF ZoneTile::shape() const {
    return frame_.translated(-QPointF(geometry().topLeft()));
}

// The widget covers the whole rectangle, so points in the rounded-off corners fall outside the
// path and miss the tile.
bool ZoneTile::hits(QPointF point) const {
    QPainterPath path;
    path.addRoundedRect(shape(), radius, radius);
    return path.contains(point);
}

void ZoneTile::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF s = shape();
    QPainterPath path;
    path.addRoundedRect(s, radius, radius);
    p.fillPath(path, menu::qcolor(info_.color, fillOpacity()));

    // Outlines are drawn inside the shape: inset by half the pen's width.
    switch (borderKind()) {
    case Border::ring:
        p.setPen(QPen(borderColor(), 2));
        // A 2-wide pen inset by 1, with the radius 1 smaller, keeps the stroke's outer edge on the
        // shape's edge.
        p.drawRoundedRect(s.adjusted(1, 1, -1, -1), radius - 1, radius - 1);
        break;
    case Border::dashed: {
        QPen pen(borderColor(), 1);
        pen.setDashPattern({4, 3});
        p.setPen(pen);
        // A 1-wide pen, so the inset and the radius change are 0.5; dashes of 4 with gaps of 3.
        p.drawRoundedRect(s.adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5, radius - 0.5);
        break;
    }
    case Border::none:
        break;
    }
    // Inside the selection's ring, so both show on the selected tile.
    constexpr double focusInset = 3;
    // The radius is cut by the same inset so the focus ring stays concentric with the tile.
    focusRing::paint(p, *this, s.adjusted(focusInset, focusInset, -focusInset, -focusInset),
                     radius - focusInset);

    p.setPen(ink());
    const std::vector<Line> content = lines();
    const QPointF centre = s.center();
    switch (layout_) {
    case Layout::small:
    case Layout::regular:
        // In both cases lines() returned exactly one line, so front() exists.
        if (info_.marks.empty() || layout_ == Layout::small) {
            const Line& only = content.front();
            drawSymbol(p, s, only.symbol, only.symbolSize, QFont::DemiBold);
            break;
        }
        {
            // Mark rows: the label in an 18-wide frame, 5 apart, the symbol centred in 16.
            const QFont labelFont = menu::font(10, QFont::ExtraBold);
            const double rowHeight = std::max(QFontMetricsF(labelFont).height(),
                                              QFontMetricsF(symbolFont(11, QFont::DemiBold)).height());
            // Rows plus 3 between each pair: two rows 13 high give 13 × 2 + 3 = 29, so the first
            // row starts 14.5 above the centre.
            const double total = rowHeight * static_cast<double>(content.size()) + 3.0 * (content.size() - 1);
            double y = centre.y() - total / 2;
            // A row is 18 + 5 + 16 = 39 wide and is centred, so it starts 19.5 left of the centre.
            const double x = centre.x() - (18 + 5 + 16) / 2.0;
            for (const Line& row : content) {
                p.setPen(ink(row.opacity));
                p.setFont(labelFont);
                p.drawText(QRectF(x, y, 18, rowHeight), Qt::AlignLeft | Qt::AlignVCenter, row.text);
                drawSymbol(p, QRectF(x + 18 + 5, y, 16, rowHeight), row.symbol, 11, QFont::DemiBold);
                y += rowHeight + 3;
            }
        }
        break;
    case Layout::wide: {
        // Leaves 8 on each side.
        const double room = s.width() - 16;
        const Line& first = content.front();
        const QFont symbolF = symbolFont(12, QFont::Medium);
        const QFont textF = menu::font(12, QFont::Medium);
        const QFontMetricsF symbolM(symbolF), textM(textF);
        const QString symbol = Symbols::text(first.symbol);
        const double symbolW = symbolM.horizontalAdvance(symbol);
        // The text gets what is left after the symbol and a gap of 6, with a floor of 0 when the
        // symbol alone fills the room.
        const QString text = textM.elidedText(first.text, Qt::ElideRight, std::max(0.0, room - symbolW - 6));
        // Measured from the elided text so that the symbol and text pair is centred as drawn.
        const double firstW = symbolW + 6 + textM.horizontalAdvance(text);
        const double firstH = std::max(symbolM.height(), textM.height());

        QFont secondF;
        QString second;
        if (content.size() > 1) {
            const Line& line = content[1];
            secondF = menu::font(line.textSize, line.textWeight);
            // A detail line (size 10, scale 0.7) may shrink to ceil(7) = 7 before it is elided. A
            // caption line keeps the default scale of 1.0, so it stays at 10 and is only elided.
            const int smallest = static_cast<int>(std::ceil(line.textSize * line.minimumScale));
            while (secondF.pixelSize() > smallest &&
                   QFontMetricsF(secondF).horizontalAdvance(line.text) > room)
                secondF.setPixelSize(secondF.pixelSize() - 1);
            second = QFontMetricsF(secondF).elidedText(line.text, Qt::ElideRight, room);
        }
        // An empty second line adds neither its height nor the gap of 2, so the first line alone
        // is centred.
        const double secondH = second.isEmpty() ? 0 : QFontMetricsF(secondF).height();
        const double total = firstH + (second.isEmpty() ? 0 : 2 + secondH);
        double y = centre.y() - total / 2;
        double x = centre.x() - firstW / 2;
        p.setFont(symbolF);
        p.drawText(QRectF(x, y, symbolW, firstH), Qt::AlignCenter, symbol);
        p.setFont(textF);
        p.drawText(QRectF(x + symbolW + 6, y, firstW - symbolW - 6, firstH), Qt::AlignLeft | Qt::AlignVCenter,
                   text);
        if (!second.isEmpty()) {
            y += firstH + 2;
            p.setPen(ink(content[1].opacity));
            p.setFont(secondF);
            // The second line is centred across the full room, whatever the first line's x.
            p.drawText(QRectF(s.left() + 8, y, room, secondH), Qt::AlignCenter, second);
        }
        break;
    }
    }
}

} // namespace sorrelwick
