// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/Geometry.h"
#include "platform/Workspace.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sorrelwick {

/// Makes X protocol errors non-fatal for the whole process (Xlib's default handler exits). Each of
/// our X connections calls it before use.
void ignoreX11Errors();

/// The X11 desktop through EWMH: the active window and its frame, moving it, desktops, showing
/// the desktop, and the screens (Xinerama, else the root window). Window positions are taken
/// relative to the primary screen's top-left corner, screens are given in the domain's
/// bottom-left coordinates. Each call opens its own short connection, so any thread may call.
class X11Desktop {
public:
    using Window = std::uint64_t;

    /// An empty name means $DISPLAY.
    explicit X11Desktop(std::string displayName = {}) : displayName_(std::move(displayName)) {}

    bool available() const;

    std::optional<Window> activeWindow() const;
    /// The process id the window announces (_NET_WM_PID).
    std::optional<std::int64_t> windowPid(Window w) const;
    /// The window's outer frame (decorations included), top-left origin.
    std::optional<Rect> frame(Window w) const;
    /// Takes the window out of the maximized state, then moves its frame's top-left corner and/or
    /// resizes its frame through the window manager.
    bool moveResize(Window w, std::optional<Point> topLeft, std::optional<Size> frameSize) const;

    bool switchDesktop(int delta) const;
    bool toggleShowingDesktop() const;

    /// Primary first (the screen at the root's origin, else Xinerama's first), in domain coordinates.
    std::vector<ScreenInfo> screens() const;
    /// Pointer position, top-left origin.
    std::optional<Point> pointer() const;

private:
    std::string displayName_;
};

} // namespace sorrelwick
