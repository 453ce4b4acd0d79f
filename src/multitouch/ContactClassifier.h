#pragma once

#include <cstdint>
#include <limits>
#include <linux/input.h>

namespace sorrelwick::multitouch {

/// Where a pad's contacts stop being fingers, in the pad's own units. A limit that is absent is the
/// largest value, which nothing reaches: a pad without pressure or size keeps every finger.
struct ContactLimits {
    static constexpr std::int32_t none = std::numeric_limits<std::int32_t>::max();

    std::int32_t palmPressure = none;
    std::int32_t palmSize = none;
    std::int32_t thumbPressure = none;
    std::int32_t thumbSize = none;
    /// Raw y from which on a contact rests on the bottom edge (evdev y grows downwards).
    std::int32_t thumbFromY = none;

    /// Whether a contact with these values is a palm or a thumb rather than a finger in use.
    bool leftOut(std::int32_t tool, std::int32_t pressure, std::int32_t size, std::int32_t y) const {
        return tool == MT_TOOL_PALM || pressure >= palmPressure || size >= palmSize ||
               (y >= thumbFromY && (size >= thumbSize || pressure >= thumbPressure));
    }
};

} // namespace sorrelwick::multitouch
