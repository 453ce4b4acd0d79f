// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/x11/XScreenSaverIdleTime.h"

#include "platform/linux/x11/XConnectionLoss.h"

#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>

namespace sorrelwick {

// The display name is kept as given; an empty one is turned into a null name, so Xlib falls back
// to $DISPLAY, only when the display is first opened.
XScreenSaverIdleTime::XScreenSaverIdleTime(std::string displayName) : displayName_(std::move(displayName)) {}

XScreenSaverIdleTime::~XScreenSaverIdleTime() {
    if (info_) XFree(info_);
    if (display_) XCloseDisplay(display_);
}

// failed_ is set before the attempt and cleared only at the end of a full success, so every early
// return leaves it set and a later call returns false at once instead of trying again.
bool XScreenSaverIdleTime::open() {
    if (display_) return true;
    // One attempt per run: a display that is not there at start does not come later in a session.
    if (failed_) return false;
    failed_ = true;
    Display* d = XOpenDisplay(displayName_.empty() ? nullptr : displayName_.c_str());
    if (!d) return false;
    // Watched right after opening, so a lost server comes back to this object as failing calls
    // instead of ending the process.
    XConnectionLoss::watch(d);
    int event = 0, error = 0;
    // Without the extension no info is allocated, and the display is closed, not kept.
    XScreenSaverInfo* info =
        XScreenSaverQueryExtension(d, &event, &error) ? XScreenSaverAllocInfo() : nullptr;
    if (!info) {
        XCloseDisplay(d);
        return false;
    }
    display_ = d;
    info_ = info;
    failed_ = false;
    return true;
}

std::optional<double> XScreenSaverIdleTime::secondsSinceLastInput() {
    if (!open()) return std::nullopt;
    auto* info = static_cast<XScreenSaverInfo*>(info_);
    // A failed query answers nothing but keeps the display for the next call.
    if (!XScreenSaverQueryInfo(display_, DefaultRootWindow(display_), info)) return std::nullopt;
    // idle counts milliseconds: 2500 becomes 2.5 seconds.
    return static_cast<double>(info->idle) / 1000.0;
}

} // namespace sorrelwick
