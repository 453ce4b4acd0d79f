// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/Geometry.h"

#include <QPoint>
#include <QRect>
#include <QRectF>

namespace sorrelwick {

/// The one place where the domain's coordinates (origin at the bottom-left of the primary screen,
/// y up) meet Qt's (origin at the top-left of the virtual desktop, y down).
class ScreenSpace {
public:
    /// A space whose primary screen has this geometry in Qt's coordinates.
    explicit ScreenSpace(const QRect& primary) : primary_(primary) {}
    /// The space of the running application's primary screen (an empty one without screens).
    static ScreenSpace current();

    Rect toDomain(const QRect& r) const;
    QRect toQt(const Rect& r) const;
    /// A pointer on row r of the primary screen reads y = height - r (see Screens).
    Point pointerToDomain(const QPoint& p) const;

    /// Inside one box of `height` (a window's own content): y up becomes y down and back.
    static QRectF flipWithin(const Rect& r, double height);

private:
    QRect primary_;
};

} // namespace sorrelwick
