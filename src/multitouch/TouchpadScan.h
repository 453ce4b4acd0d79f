// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "multitouch/TouchpadFacts.h"

#include <string>
#include <vector>

namespace sorrelwick::multitouch {

/// A touchpad node under /dev/input and what it says of itself.
struct FoundTouchpad {
    std::string path;
    TouchpadFacts facts;
};

/// The touchpads this user may open, ordered by event node number; our own clones are left out.
/// A touchpad the user may not read is reported once.
std::vector<FoundTouchpad> scanTouchpads();

} // namespace sorrelwick::multitouch
