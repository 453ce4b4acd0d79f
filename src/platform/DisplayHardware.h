// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace sorrelwick {

using DisplayId = std::uint32_t;

/// The displays and the brightness control of the built-in panel.
class DisplayHardware {
public:
    virtual ~DisplayHardware() = default;

    /// The online displays, at most `capacity` of them, in the system's order; no value on error.
    virtual std::optional<std::vector<DisplayId>> onlineDisplays(std::uint32_t capacity) = 0;
    virtual bool isBuiltin(DisplayId display) = 0;

    /// Whether the brightness functions exist on this system (callers look this up once).
    virtual bool hasBrightnessGetter() = 0;
    virtual bool hasBrightnessSetter() = 0;

    /// Status 0 on success, with the level in `level`; any other status is a failure.
    virtual int getBrightness(DisplayId display, float& level) = 0;
    virtual int setBrightness(DisplayId display, float level) = 0;
};

} // namespace sorrelwick
