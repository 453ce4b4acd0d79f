// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "multitouch/FrameAssembler.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sorrelwick::multitouch {

/// What is known of an input device from its capabilities, whether read from a device node or
/// from the header of a recording.
struct TouchpadFacts {
    std::string name;
    std::string phys;
    std::string uniq;
    std::uint16_t bus = 0;
    std::uint16_t vendor = 0;
    std::uint16_t product = 0;
    std::uint16_t version = 0;

    bool hasAbs = false;
    bool toolFinger = false;
    bool toolPen = false;
    bool touchButton = false;
    bool propDirect = false;
    bool propSemiMultitouch = false;
    bool forceFeedback = false;
    std::optional<AxisRange> mtX;
    std::optional<AxisRange> mtY;
    std::optional<AxisRange> x;
    std::optional<AxisRange> y;
    std::optional<AxisRange> mtPressure;
    std::optional<AxisRange> mtTouchMajor;
    /// Units per mm, 0 where the device gives none.
    std::int32_t mtXResolution = 0;
    std::int32_t mtYResolution = 0;
    std::int32_t xResolution = 0;
    std::int32_t yResolution = 0;
    std::int32_t mtTouchMajorResolution = 0;
    /// Highest ABS_MT_SLOT + 1, 0 without slots.
    int slots = 0;
    /// udev's ID_INPUT_TOUCHPAD_INTEGRATION, when it gave one.
    std::optional<bool> integratedByUdev;
};

/// udev's touchpad rule: a finger tool, no pen, not a direct (touchscreen) device, x and y axes.
bool isTouchpad(const TouchpadFacts& facts);

/// Built-in unless udev says otherwise or the bus is USB or Bluetooth.
bool isBuiltIn(const TouchpadFacts& facts);

/// Axis ranges and slot layout for the frame assembler.
PadLayout padLayout(const TouchpadFacts& facts);

/// Stable across reboots and replugs of the same pad in the same port; never 0.
std::uint64_t stableDeviceID(const TouchpadFacts& facts);

/// Whether a udev database record marks its device a touchpad (ID_INPUT_TOUCHPAD=1).
bool touchpadFromUdevRecord(std::string_view record);

/// Reads ID_INPUT_TOUCHPAD_INTEGRATION from a udev database record ("E:KEY=value" lines).
std::optional<bool> integrationFromUdevRecord(std::string_view record);

} // namespace sorrelwick::multitouch
