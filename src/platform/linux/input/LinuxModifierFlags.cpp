// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/input/LinuxModifierFlags.h"

#include "core/Log.h"
#include "platform/linux/desktop/XConnectionLoss.h"

#include <X11/Xlib.h>
#include <chrono>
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
    if (!display_ && !tried_) {
        tried_ = true;
        const char* env = std::getenv("DISPLAY");
        if (displayName_.empty() && (!env || !*env)) return std::nullopt;
        display_ = XOpenDisplay(displayName_.empty() ? nullptr : displayName_.c_str());
        XConnectionLoss::watch(display_);
        if (display_) Log::info("no keyboard can be read; modifier keys are read from the X server");
    }
    if (!display_) return std::nullopt;
    ::Window root, child;
    int rx, ry, wx, wy;
    unsigned m = 0;
    if (!XQueryPointer(display_, DefaultRootWindow(display_), &root, &child, &rx, &ry, &wx, &wy, &m))
        return std::nullopt;
    return m;
}

LinuxModifierFlags::LinuxModifierFlags(std::string displayName, X11RawKeys::TypingKey typingKey)
    : x11_(displayName),
      keyboards_(
          &KeyboardModifiers::scanDevInput, [this] { return raw_.running() ? std::nullopt : x11_.mask(); },
          [] {
              using namespace std::chrono;
              return duration<double>(steady_clock::now().time_since_epoch()).count();
          }),
      raw_(std::move(displayName), std::move(typingKey)) {
    const bool heard = raw_.start();
    // Keyboards that can be read stay the source (they know Fn), kept by their own events.
    const bool watched = keyboards_.watch();
    fromRawKeys_ = heard && !watched && keyboards_.keyboardCount() == 0;
    if (fromRawKeys_ && raw_.xwayland())
        Log::warning("typing into Wayland windows is not seen: no keyboard can be read, and XWayland tells "
                     "of keys only while one of its own windows has the focus, so touches made while typing "
                     "elsewhere may be taken as gestures (the README says how to let the keyboards be read)");
}

} // namespace sorrelwick
