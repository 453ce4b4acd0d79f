// SPDX-License-Identifier: GPL-3.0-or-later
#include "menu/PadDrawing.h"

#include "actions/ZonePalette.h"
#include "model/GestureMap.h"
#include "recogniser/EdgeConfig.h"

namespace sorrelwick {

// Zones are pushed in painting order, so later ones paint over earlier ones. The order is the
// bottom strip, the top band, the right and left side bands, then one box per active corner in the
// set's iteration order.
std::vector<PadDrawing::Zone> PadDrawing::zones(const EdgeConfig& c, const GestureMap& map) {
    std::vector<Zone> out;
    if (!c.enabled) return out;
    const double e = c.edgeWidth;
    const double t = c.activeArea.top();
    // The top band reuses the bottom height b, so the top and bottom strips are always equally
    // tall.
    const double b = c.bottomHeight();
    const double cw = c.cornerWidth();
    const double ch = EdgeConfig::cornerHeight;

    if (c.bottomSwipe || c.bottomTap) out.push_back({"bottom", 0, 1 - b, 1, b, ZonePalette::media});
    if (map.top != SlideTarget::off) out.push_back({"top", 0, 0, 1, b, ZonePalette::color(map.top)});
    // Side bands count up from the bottom of the pad, as the active area does.
    if (map.right != SlideTarget::off)
        out.push_back({"right", 1 - e, 1 - t, e, t, ZonePalette::color(map.right)});
    if (map.left != SlideTarget::off) out.push_back({"left", 0, 1 - t, e, t, ZonePalette::color(map.left)});
    for (Corner corner : c.activeCorners) {
        const bool right = corner == Corner::topRight || corner == Corner::bottomRight;
        const bool bottom = corner == Corner::bottomLeft || corner == Corner::bottomRight;
        // Right corners start at x = 1 - cw and bottom corners at y = 1 - ch. With cw = 0.2, a
        // top-right box spans x 0.8 to 1 and starts at y 0.
        out.push_back({std::string(corner.rawValue()), right ? 1 - cw : 0, bottom ? 1 - ch : 0, cw, ch,
                       ZonePalette::corner});
    }
    return out;
}

} // namespace sorrelwick
