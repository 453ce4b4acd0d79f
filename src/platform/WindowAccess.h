// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/Geometry.h"

#include <cstdint>
#include <optional>

namespace sorrelwick {

/// Reads and moves another application's window. Positions are in the accessibility convention:
/// the window's outer frame, origin at the top-left of the primary screen, y down.
class WindowAccess {
public:
    using WindowId = std::uint64_t;

    virtual ~WindowAccess() = default;

    /// The focused window of the application with that process id (0: whichever is frontmost).
    virtual std::optional<WindowId> focusedWindow(std::int64_t pid) = 0;
    virtual std::optional<Point> position(WindowId window) = 0;
    virtual std::optional<Size> size(WindowId window) = 0;
    virtual bool setPosition(WindowId window, Point position) = 0;
    virtual bool setSize(WindowId window, Size size) = 0;
};

} // namespace sorrelwick
