// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/Geometry.h"
#include "platform/ScreenInfo.h"

#include <optional>
#include <vector>

namespace sorrelwick {

/// The screens and the pointer, in the domain's coordinates (origin at the bottom-left of the
/// primary screen, y up). The adapter flips once at its boundary: a pointer on row r (counted from
/// the top) of a primary screen of height H reads y = H - r, so its y runs 1...H.
class Screens {
public:
    virtual ~Screens() = default;

    /// In the system's order; the first is the primary screen.
    virtual std::vector<ScreenInfo> screens() = 0;
    /// The screen with the focused window, when there is one.
    virtual std::optional<ScreenInfo> mainScreen() = 0;
    virtual Point mouseLocation() = 0;
};

/// Whether the pointer is inside `rect`: the left and top edges belong to it, the right and
/// bottom ones do not (a pointer's y runs 1...H, see Screens).
inline bool mouseInRect(Point p, const Rect& rect) {
    return p.x >= rect.minX() && p.x < rect.maxX() && p.y > rect.minY() && p.y <= rect.maxY();
}

/// The first screen, in the system's order, whose frame holds the pointer; else the main screen.
inline std::optional<ScreenInfo> screenUnderPointer(Screens& screens) {
    const Point mouse = screens.mouseLocation();
    for (const ScreenInfo& s : screens.screens())
        if (mouseInRect(mouse, s.frame)) return s;
    return screens.mainScreen();
}

} // namespace sorrelwick
