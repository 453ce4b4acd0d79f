// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/Color.h"

#include <string>
#include <string_view>
#include <vector>

namespace sorrelwick {

struct GestureMap;

/// The menu's list of every gesture that does something under a map, derived afresh each time.
struct CheatSheet {
    /// One gesture: where on the pad, how, what it does, with its symbol and zone colour.
    struct Line {
        std::string id; // unique within the list
        std::string place;
        std::string how;
        std::string action;
        std::string symbol;
        Color color;
        friend bool operator==(const Line&, const Line&) = default;
    };

    /// Taller lists scroll.
    static constexpr int maxListHeight = 420;
    static constexpr std::string_view emptyText = "No gestures are switched on.";
    static constexpr std::string_view hint = "Hold Shift+Alt while sliding for small steps.";
    static constexpr std::string_view changeGestures = "Change gestures\u2026";

    /// Slides, bottom gestures, corner taps, the three-finger tap, swipe-ins; at most 19 lines.
    static std::vector<Line> lines(const GestureMap& map);
    /// True when the right, left or top edge drives a level.
    static bool showsHint(const GestureMap& map);
};

} // namespace sorrelwick
