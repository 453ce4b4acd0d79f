// SPDX-License-Identifier: GPL-3.0-or-later
#include "menu/CheatSheet.h"

#include "actions/ZonePalette.h"
#include "model/GestureMap.h"

#include <string_view>

namespace sorrelwick {

// Builds the list in a fixed order: slides, bottom gestures, corner taps, the three-finger tap,
// then swipe-ins. Each id is a short prefix plus a raw value, so ids stay distinct as long as raw
// values within each kind are.
std::vector<CheatSheet::Line> CheatSheet::lines(const GestureMap& map) {
    std::vector<Line> out;
    // Skips any action that is not set. The line's text comes from the action's summary, its
    // symbol from the action's kind, and its colour from the caller.
    const auto action = [&](std::string id, std::string place, std::string how, const GestureAction& a,
                            Color color) {
        if (!a.isSet()) return;
        out.push_back({std::move(id), std::move(place), std::move(how), a.summary(),
                       std::string(a.kind.symbol()), color});
    };

    struct Slide {
        SlideEdge edge;
        std::string_view place;
        std::string_view how;
    };
    // Only these three edges slide; the bottom edge appears only through its swipe and tap
    // actions.
    for (const Slide& s : {Slide{SlideEdge::right, "Right edge", "slide \u2195"},
                           Slide{SlideEdge::left, "Left edge", "slide \u2195"},
                           Slide{SlideEdge::top, "Top edge", "slide \u2194"}}) {
        const SlideTarget target = map.slide(s.edge);
        // An edge switched off gets no line, while any other target gets one even without a set
        // action.
        if (target == SlideTarget::off) continue;
        // Unlike action lines, the label and symbol come from the target, and its colour is chosen
        // per target.
        out.push_back({"s-" + std::string(s.edge.rawValue()), std::string(s.place), std::string(s.how),
                       std::string(target.shortLabel()), std::string(target.symbol()),
                       ZonePalette::color(target)});
    }

    action("b-l", "Bottom edge", "swipe \u2190", map.swipeLeft, ZonePalette::media);
    action("b-r", "Bottom edge", "swipe \u2192", map.swipeRight, ZonePalette::media);
    action("b-2", "Bottom edge", "2\u00D7 tap", map.bottomDoubleTap, ZonePalette::media);

    // Each corner can add two lines: false asks the map for its double-tap action and true for its
    // triple-tap action, hence the c2- and c3- ids.
    for (Corner corner : Corner::allCases()) {
        const std::string place = std::string(corner.label()) + " corner";
        const std::string raw(corner.rawValue());
        action("c2-" + raw, place, "2\u00D7 tap", map.corner(corner, false), ZonePalette::corner);
        action("c3-" + raw, place, "3\u00D7 tap", map.corner(corner, true), ZonePalette::corner);
    }

    action("3f", "Anywhere", "three-finger tap", map.threeFingerTap, ZonePalette::fingers);

    // One line per pad edge whose flick-in action is set.
    for (PadEdge edge : PadEdge::allCases()) {
        // An edge's label is its raw value.
        action("in-" + std::string(edge.rawValue()), "From " + std::string(edge.rawValue()) + " edge",
               "flick in", map.swipeInAction(edge), ZonePalette::swipeIn);
    }
    return out;
}

// Returns true on the first of the three slide edges whose target reports a level, and false when
// none does.
bool CheatSheet::showsHint(const GestureMap& map) {
    for (SlideEdge edge : {SlideEdge::right, SlideEdge::left, SlideEdge::top})
        if (map.slide(edge).level()) return true;
    return false;
}

} // namespace sorrelwick
