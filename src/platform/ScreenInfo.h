// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/Geometry.h"

namespace sorrelwick {

/// One screen in the domain's coordinates (bottom-left origin of the primary screen). The
/// visible frame leaves out the panels and docks of the desktop.
struct ScreenInfo {
    Rect frame;
    Rect visibleFrame;
    friend bool operator==(const ScreenInfo&, const ScreenInfo&) = default;
};

} // namespace sorrelwick
