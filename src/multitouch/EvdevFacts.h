#pragma once

#include "multitouch/TouchpadFacts.h"

struct libevdev;

namespace sorrelwick::multitouch {

/// The facts of a device as libevdev describes it (from a node, or built in memory by a test).
TouchpadFacts evdevFacts(const libevdev* device);

} // namespace sorrelwick::multitouch
