// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/input/LinuxModifierFlags.h"

#include "core/Log.h"

#include <chrono>

namespace sorrelwick {

// The fallback answers with the X11 pointer mask only while the raw key listener is not running;
// while it runs, an unreadable keyboard set yields 0.
LinuxModifierFlags::LinuxModifierFlags(std::string displayName, X11RawKeys::TypingKey typingKey)
    : x11_(displayName),
      keyboards_(
          &KeyboardModifiers::scanDevInput, [this] { return raw_.running() ? std::nullopt : x11_.mask(); },
          [] {
              using namespace std::chrono;
              // Seconds on the steady clock, so rescan timing does not jump when the wall clock is
              // set.
              return duration<double>(steady_clock::now().time_since_epoch()).count();
          }),
      raw_(std::move(displayName), std::move(typingKey)) {
    const bool heard = raw_.start();
    // Keyboards that can be read stay the source (they know Fn), kept by their own events.
    const bool watched = keyboards_.watch();
    // Raw X11 keys become the source only when they can be heard, watching failed, and no keyboard
    // at all can be read.
    fromRawKeys_ = heard && !watched && keyboards_.keyboardCount() == 0;
    // The warning is given only when the raw keys come through XWayland.
    if (fromRawKeys_ && raw_.xwayland())
        Log::warning("typing into Wayland windows is not seen: no keyboard can be read, and XWayland tells "
                     "of keys only while one of its own windows has the focus, so touches made while typing "
                     "elsewhere may be taken as gestures (the README says how to let the keyboards be read)");
}

} // namespace sorrelwick
