// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QPainter>
#include <QPalette>
#include <QPen>
#include <QRectF>
#include <QWidget>

namespace sorrelwick::focusRing {

/// How wide the ring is drawn.
constexpr double width = 2;

/// The colour of the keyboard-focus ring of a hand-drawn control: the palette's highlight, read at
/// paint time so it follows the appearance.
inline QColor color(const QWidget& w) {
    return w.palette().color(QPalette::Active, QPalette::Highlight);
}

/// Draws the ring just inside `outer`, a rounded rectangle of `radius`, when `w` has focus.
inline void paint(QPainter& p, const QWidget& w, const QRectF& outer, double radius) {
    if (!w.hasFocus()) return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(color(w), width));
    const double inset = width / 2;
    p.drawRoundedRect(outer.adjusted(inset, inset, -inset, -inset), radius - inset, radius - inset);
    p.restore();
}

} // namespace sorrelwick::focusRing
