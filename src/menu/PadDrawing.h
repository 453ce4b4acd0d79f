// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/Color.h"

#include <string>
#include <vector>

namespace sorrelwick {

struct EdgeConfig;
struct GestureMap;

/// What the drawn trackpad shows: the active zones as fractions of the pad's width and height
/// (origin at the top left, y downward), in painting order.
struct PadDrawing {
    struct Zone {
        std::string name; // "bottom", "top", "right", "left" or a corner's raw value
        double x;
        double y;
        double width;
        double height;
        Color color;
        friend bool operator==(const Zone&, const Zone&) = default;
    };

    static constexpr double aspect = 1.6;
    /// Of the pad's height.
    static constexpr double cornerRadius = 0.07;
    static constexpr double zoneOpacity = 0.4;
    static constexpr double fillOpacity = 0.06;
    static constexpr double strokeOpacity = 0.25;

    /// None while gestures are off; swipe-ins and the three-finger tap are never drawn.
    static std::vector<Zone> zones(const EdgeConfig& config, const GestureMap& map);
};

} // namespace sorrelwick
