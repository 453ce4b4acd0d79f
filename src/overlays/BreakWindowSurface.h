// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/Geometry.h"

#include <memory>

namespace sorrelwick {

/// One screen's overlay window during an eye break, as the break's logic drives it.
class BreakWindowSurface {
public:
    virtual ~BreakWindowSurface() = default;
    /// Shows the window at opacity 0: as the key window (so it gets Esc) on the main screen,
    /// else in front without taking focus.
    virtual void show(bool makeKey) = 0;
    virtual void fadeTo(double alpha, double seconds) = 0;
    virtual void orderOut() = 0;
};

/// Builds the overlay windows of one break.
class BreakWindowFactory {
public:
    virtual ~BreakWindowFactory() = default;
    /// A window covering `frame` (a whole screen); only the main screen's shows the texts and buttons.
    virtual std::unique_ptr<BreakWindowSurface> make(const Rect& frame, bool showControls) = 0;
};

} // namespace sorrelwick
