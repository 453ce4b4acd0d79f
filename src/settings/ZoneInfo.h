// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/Color.h"

#include <optional>
#include <string>
#include <vector>

namespace sorrelwick {

/// What one zone of the drawn trackpad does under the current gesture map, for its tile, its row
/// of the active-zone summary and the inspector's header. Made for one redraw and thrown away.
struct ZoneInfo {
    /// One row per tap count of a corner.
    struct Mark {
        std::string label;
        std::optional<std::string> symbol;
        friend bool operator==(const Mark&, const Mark&) = default;
    };

    std::string title;
    /// How the gesture is made.
    std::string gesture;
    /// What the zone does now; "Nothing yet" when it does nothing.
    std::string action;
    /// A system symbol name.
    std::string symbol;
    Color color;
    bool isOn = false;
    /// Corners only.
    std::vector<Mark> marks{};
    /// The bottom edge only.
    std::optional<std::string> detail{};

    friend bool operator==(const ZoneInfo&, const ZoneInfo&) = default;
};

} // namespace sorrelwick
