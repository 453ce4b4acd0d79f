// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "multitouch/TouchpadFacts.h"

#include <string>
#include <vector>

struct libevdev;

namespace sorrelwick::multitouch {

/// The facts of a device as libevdev describes it (from a node, or built in memory by a test).
TouchpadFacts evdevFacts(const libevdev* device);

/// The paths of the "eventN" nodes in `folder`, by node number (event2 before event10).
std::vector<std::string> eventNodes(const std::string& folder = "/dev/input");

} // namespace sorrelwick::multitouch
