// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/PadZone.h"

namespace sorrelwick {

// Lists the thirteen zones in the variant's alternative order: the four plain edges, the four
// corners, the three-finger tap, then the four swipe-ins.
std::array<PadZone, 13> PadZone::all() {
    return {right(),
            left(),
            top(),
            bottom(),
            corner(Corner::topLeft),
            corner(Corner::topRight),
            corner(Corner::bottomLeft),
            corner(Corner::bottomRight),
            fingers(),
            swipeIn(PadEdge::left),
            swipeIn(PadEdge::right),
            swipeIn(PadEdge::top),
            swipeIn(PadEdge::bottom)};
}

// Only Right, Left and Top map to a slide edge. Bottom gets no value because it is a swipe and
// double-tap zone, not a slide.
std::optional<SlideEdge> PadZone::slideEdge() const {
    if (getIf<Right>()) return SlideEdge::right;
    if (getIf<Left>()) return SlideEdge::left;
    if (getIf<Top>()) return SlideEdge::top;
    return std::nullopt;
}

std::string PadZone::name() const {
    // The two alternatives that carry a payload name it in parentheses, from its raw value. Every
    // other alternative falls through to the table below.
    if (auto c = getIf<AtCorner>()) return "corner(" + std::string(c->corner.rawValue()) + ")";
    if (auto s = getIf<SwipeIn>()) return "swipeIn(" + std::string(s->edge.rawValue()) + ")";
    constexpr std::array<const char*, 7> names{"right",  "left",    "top",    "bottom",
                                               "corner", "fingers", "swipeIn"};
    // Indexed by the variant's index, so `names` must stay in step with `Value`'s order. For
    // example, Fingers is index 5 and gives "fingers". The "corner" and "swipeIn" entries are
    // never reached.
    return names[value_.index()];
}

} // namespace sorrelwick
