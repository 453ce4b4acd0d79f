// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/menu/SegmentButton.h"

#include <QPainter>
#include <QPainterPath>

namespace sorrelwick {

namespace {

// Radius in pixels of each rounded outer corner. A square corner uses 0 in its place, so the
// path's lines meet there directly.
constexpr double radius = 5;

/// A rectangle with only the chosen corners rounded.
QPainterPath outline(const QRectF& r, bool roundLeft, bool roundRight) {
    QPainterPath path;
    // Each side's radius is 0 when that side is square, which skips its arcs. The path runs
    // clockwise from the top edge through the top-right, bottom-right, bottom-left and top-left
    // corners.
    const double left = roundLeft ? radius : 0, right = roundRight ? radius : 0;
    path.moveTo(r.left() + left, r.top());
    path.lineTo(r.right() - right, r.top());
    // Qt measures angles counterclockwise from three o'clock, so starting at 90° (the top) and
    // sweeping -90° goes clockwise to the right side. Each arc's box is a 2 × radius square set
    // into its corner.
    if (right > 0) path.arcTo(QRectF(r.right() - 2 * right, r.top(), 2 * right, 2 * right), 90, -90);
    path.lineTo(r.right(), r.bottom() - right);
    if (right > 0)
        path.arcTo(QRectF(r.right() - 2 * right, r.bottom() - 2 * right, 2 * right, 2 * right), 0, -90);
    path.lineTo(r.left() + left, r.bottom());
    // 270° is the bottom of the arc's box. Sweeping -90° reaches 180° on the left, which closes
    // the bottom-left corner.
    if (left > 0) path.arcTo(QRectF(r.left(), r.bottom() - 2 * left, 2 * left, 2 * left), 270, -90);
    path.lineTo(r.left(), r.top() + left);
    if (left > 0) path.arcTo(QRectF(r.left(), r.top(), 2 * left, 2 * left), 180, -90);
    path.closeSubpath();
    return path;
}

} // namespace

// Checkable, so a click toggles the chosen state that paintEvent reads. Not auto-default, so
// Return in a dialog never presses it. WA_Hover makes entering and leaving repaint, so the
// underMouse() tint follows the pointer.
SegmentButton::SegmentButton(const QString& text, QWidget* parent) : QPushButton(text, parent) {
    setCheckable(true);
    setAutoDefault(false);
    setAttribute(Qt::WA_Hover);
}

// Only the rounded corners depend on the place, so a repaint is all that is needed.
void SegmentButton::setPlace(Place place) {
    place_ = place;
    update();
}

QColor SegmentButton::chosenFill(const QPalette& palette) {
    return palette.color(QPalette::Highlight);
}

QColor SegmentButton::chosenText(const QPalette& palette) {
    return palette.color(QPalette::HighlightedText);
}

QColor SegmentButton::plainFill(const QPalette& palette) {
    return palette.color(QPalette::Button);
}

void SegmentButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPalette& pal = palette();
    const bool chosen = isChecked();
    // first and only round the left corners, last and only the right ones; middle rounds none.
    const bool roundLeft = place_ == Place::only || place_ == Place::first;
    const bool roundRight = place_ == Place::only || place_ == Place::last;
    // The half-pixel inset puts the 1-pixel border on whole pixels, so antialiasing does not blur
    // it across two.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QPainterPath shape = outline(box, roundLeft, roundRight);

    QColor fill = chosen ? chosenFill(pal) : plainFill(pal);
    // On an unchosen segment that is hovered or pressed, the plain fill is painted first. A
    // translucent WindowText tint then goes over it: 0.14 alpha when pressed, 0.07 when hovered.
    if (!chosen && (isDown() || underMouse())) {
        QColor tint = pal.color(QPalette::WindowText);
        tint.setAlphaF(isDown() ? 0.14f : 0.07f);
        p.fillPath(shape, fill);
        fill = tint;
    }
    // Disabled halves the alpha of whatever is painted next. In the tinted case that halves only
    // the tint, because the plain fill is already down.
    if (!isEnabled()) fill.setAlphaF(fill.alphaF() * 0.5f);
    p.fillPath(shape, fill);
    // A chosen segment's border matches its fill; an unchosen one's is WindowText at 0.25 alpha.
    QColor edge = chosen ? chosenFill(pal) : pal.color(QPalette::WindowText);
    if (!chosen) edge.setAlphaF(0.25f);
    p.setPen(QPen(edge, 1));
    p.drawPath(shape);

    if (hasFocus()) {
        QColor ring = pal.color(QPalette::Highlight);
        // On the highlight-filled chosen segment, a highlight-coloured ring would not show, so it
        // takes the highlighted-text colour.
        if (chosen) ring = chosenText(pal);
        p.setPen(QPen(ring, 2));
        p.setBrush(Qt::NoBrush);
        // The ring keeps the same rounded corners, 2 px inside the border.
        p.drawPath(outline(box.adjusted(2, 2, -2, -2), roundLeft, roundRight));
    }

    p.setFont(font());
    // The text colour follows the fill: highlighted text on a chosen segment, button text
    // otherwise, and the Disabled group's button text when disabled.
    p.setPen(isEnabled() ? (chosen ? chosenText(pal) : pal.color(QPalette::ButtonText))
                         : pal.color(QPalette::Disabled, QPalette::ButtonText));
    p.drawText(rect(), Qt::AlignCenter, text());
}

} // namespace sorrelwick
