// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/qt/ScreenSpace.h"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>

namespace sorrelwick {

ScreenSpace ScreenSpace::current() {
    const QScreen* primary = QGuiApplication::primaryScreen();
    // Without a primary screen the space is an empty rectangle at the origin with height 0.
    return ScreenSpace(primary ? primary->geometry() : QRect());
}

Rect ScreenSpace::toDomain(const QRect& r) const {
    // Shifted to the primary's top-left first, then flipped within the primary's height.
    const Rect shifted(r.x() - primary_.x(), r.y() - primary_.y(), r.width(), r.height());
    return flippedY(shifted, primary_.height());
}

QRect ScreenSpace::toQt(const Rect& r) const {
    const Rect f = flippedY(r, primary_.height());
    // Each of x, y, width and height is rounded on its own.
    return QRect(static_cast<int>(std::lround(f.minX())) + primary_.x(),
                 static_cast<int>(std::lround(f.minY())) + primary_.y(),
                 static_cast<int>(std::lround(f.width())), static_cast<int>(std::lround(f.height())));
}

Point ScreenSpace::pointerToDomain(const QPoint& p) const {
    // A zero-size rectangle, so the flip places its origin exactly at the pointer's row.
    return toDomain(QRect(p.x(), p.y(), 0, 0)).origin;
}

QRectF ScreenSpace::flipWithin(const Rect& r, double height) {
    // No primary offset here: only the flip inside a box of the given height.
    const Rect f = flippedY(r, height);
    return QRectF(f.minX(), f.minY(), f.width(), f.height());
}

} // namespace sorrelwick
