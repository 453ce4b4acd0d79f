// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/x11/X11PointerMask.h"

#include "core/Log.h"
#include "platform/linux/x11/XConnectionLoss.h"

#include <X11/Xlib.h>
#include <cstdlib>

namespace sorrelwick {

X11PointerMask::X11PointerMask(std::string displayName) : displayName_(std::move(displayName)) {}

X11PointerMask::~X11PointerMask() {
    if (display_) XCloseDisplay(display_);
}

std::optional<unsigned> X11PointerMask::mask() {
    std::lock_guard lock(mutex_);
    // The touch thread asks: after the server went away it makes no further X call.
    if (XConnectionLoss::lost()) return std::nullopt;
    // Only the first call tries to connect; once that has failed or been skipped, every later call
    // returns nothing without retrying.
    if (!display_ && !tried_) {
        tried_ = true;
        const char* env = std::getenv("DISPLAY");
        // With no name given and DISPLAY unset or empty, no connection is opened, and since tried_
        // is already set, none ever will be.
        if (displayName_.empty() && (!env || !*env)) return std::nullopt;
        display_ = XOpenDisplay(displayName_.empty() ? nullptr : displayName_.c_str());
        XConnectionLoss::watch(display_);
        if (display_) Log::info("no keyboard can be read; modifier keys are read from the X server");
    }
    if (!display_) return std::nullopt;
    ::Window root, child;
    int rx, ry, wx, wy;
    unsigned m = 0;
    // m receives the server's modifier and button state for the pointer; a failed query gives no
    // mask rather than a zero one.
    if (!XQueryPointer(display_, DefaultRootWindow(display_), &root, &child, &rx, &ry, &wx, &wy, &m))
        return std::nullopt;
    return m;
}

} // namespace sorrelwick
