// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

namespace sorrelwick {

/// What the recogniser made of the touch frame just delivered, for a pad whose frames are
/// withheld from the desktop until it decides. The values cross the multitouch module's C
/// interface (its MTFrame* constants).
enum class FrameVerdict : std::int32_t {
    pass = 0,          // ordinary pointing: forward it, after any held frames
    hold = 1,          // the touch may still become a gesture: keep it back
    tapped = 2,        // the held touch ended as a counted tap: it never reaches the desktop
    gestureFrozen = 3, // a slide or swipe while the pointer is to stay still
    gesture = 4,       // a slide or swipe that the pointer may follow
};

} // namespace sorrelwick
