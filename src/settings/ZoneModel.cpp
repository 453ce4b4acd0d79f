// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/ZoneModel.h"

#include "actions/ZonePalette.h"
#include "model/Preferences.h"

#include <string_view>
#include <vector>

namespace sorrelwick {

namespace {

constexpr std::string_view nothingYet = "Nothing yet";
// Each prefix ends in a space so `prefixed` can join it straight onto an action's summary.
constexpr std::string_view leftArrow = "\u2190 ";
constexpr std::string_view rightArrow = "\u2192 ";
constexpr std::string_view twice = "2\u00d7 ";
constexpr std::string_view thrice = "3\u00d7 ";

// The separator goes only between parts: an empty list gives an empty string, and a single part
// comes back alone.
std::string joined(const std::vector<std::string>& parts, std::string_view separator) {
    std::string text;
    for (const auto& part : parts) {
        if (!text.empty()) text += separator;
        text += part;
    }
    return text;
}

std::string prefixed(std::string_view prefix, const GestureAction& action) {
    return std::string(prefix) + action.summary();
}

std::string symbolOf(const GestureAction& action) {
    return std::string(action.kind.symbol());
}

// `titles` is indexed by the edge's index, so it must follow SlideEdge's order, as `standard` in
// `switchZone` does. The symbol comes from the target even when the edge is off.
ZoneInfo slideInfo(const GestureMap& map, SlideEdge edge) {
    static constexpr std::array<std::string_view, 3> titles{"Left edge", "Right edge", "Top edge"};
    SlideTarget t = map.slide(edge);
    bool on = t != SlideTarget::off;
    return {std::string(titles[edge.index()]),
            edge == SlideEdge::top ? "Slide left or right" : "Slide up or down",
            std::string(on ? t.shortLabel() : nothingYet),
            std::string(t.symbol()),
            ZonePalette::color(t),
            on};
}

ZoneInfo bottomInfo(const GestureMap& map) {
    const GestureAction& l = map.swipeLeft;
    const GestureAction& r = map.swipeRight;
    const GestureAction& d = map.bottomDoubleTap;
    // `media` needs all three standard actions. If the swipes are the two track skips but the
    // double tap is something else, the action line reads "Skip tracks" followed by that double
    // tap.
    bool skips = l.kind == ActionKind::previousTrack && r.kind == ActionKind::nextTrack;
    bool media = skips && d.kind == ActionKind::playPause;

    // The detail spells every action out; the action line may shorten the two swipes.
    std::vector<std::string> pieces;
    if (l.isSet()) pieces.push_back(prefixed(leftArrow, l));
    if (r.isSet()) pieces.push_back(prefixed(rightArrow, r));
    // `pieces` keeps both swipes for the detail, while `parts` may collapse them into one "Skip
    // tracks" entry. The double tap is then appended to both lists.
    std::vector<std::string> parts = skips ? std::vector<std::string>{"Skip tracks"} : pieces;
    if (d.isSet()) {
        pieces.push_back(prefixed(twice, d));
        parts.push_back(prefixed(twice, d));
    }

    std::string action = media           ? "Music & video"
                         : parts.empty() ? std::string(nothingYet)
                                         : joined(parts, " \u00b7 ");
    // The symbol is chosen in this order: the media symbol, then the double tap's, the right
    // swipe's, the left swipe's, and finally "plus" when nothing is set.
    std::string symbol = media       ? "playpause.fill"
                         : d.isSet() ? symbolOf(d)
                         : r.isSet() ? symbolOf(r)
                         : l.isSet() ? symbolOf(l)
                                     : "plus";
    ZoneInfo info{"Bottom edge",     "Swipe or double-tap", std::move(action),
                  std::move(symbol), ZonePalette::media,    l.isSet() || r.isSet() || d.isSet()};
    // The detail is left empty when no action is set, so only a bottom edge that does something
    // shows a detail line.
    if (!pieces.empty()) info.detail = joined(pieces, "  \u00b7  ");
    return info;
}

// In `corner`, false selects the double tap and true the triple tap. The symbol falls back to the
// triple tap's when no double tap is set.
ZoneInfo cornerInfo(const GestureMap& map, Corner corner) {
    GestureAction a2 = map.corner(corner, false);
    GestureAction a3 = map.corner(corner, true);
    std::vector<std::string> parts;
    if (a2.isSet()) parts.push_back(prefixed(twice, a2));
    if (a3.isSet()) parts.push_back(prefixed(thrice, a3));
    auto markSymbol = [](const GestureAction& a) {
        return a.isSet() ? std::optional(symbolOf(a)) : std::nullopt;
    };
    ZoneInfo info{std::string(corner.label()) + " corner",
                  "Double- or triple-tap",
                  parts.empty() ? std::string(nothingYet) : joined(parts, " \u00b7 "),
                  symbolOf(a2.isSet() ? a2 : a3),
                  ZonePalette::corner,
                  a2.isSet() || a3.isSet()};
    // There are always two marks, one per tap count. A row's symbol is present only when that tap
    // count has an action.
    info.marks = {{"2\u00d7", markSymbol(a2)}, {"3\u00d7", markSymbol(a3)}};
    return info;
}

// The symbol is taken from the action even when it is unset, unlike the swipe-in zone.
ZoneInfo fingersInfo(const GestureMap& map) {
    const GestureAction& a = map.threeFingerTap;
    return {"Three-finger tap", "Tap with three fingers", a.isSet() ? a.summary() : std::string(nothingYet),
            symbolOf(a),        ZonePalette::fingers,     a.isSet()};
}

ZoneInfo swipeInInfo(const GestureMap& map, PadEdge edge) {
    GestureAction a = map.swipeInAction(edge);
    // The one zone whose symbol, when off, is not "plus": its small tile shows the arrow.
    return {"Swipe in from " + std::string(edge.rawValue()),
            "Quick flick toward the middle",
            a.isSet() ? a.summary() : std::string(nothingYet),
            a.isSet() ? symbolOf(a) : std::string(edge.inwardArrow()),
            ZonePalette::swipeIn,
            a.isSet()};
}

/// One whole-map assignment: a fresh copy of the current map, changed, assigned back.
template <class Change>
void write(Preferences& preferences, Change&& change) {
    // Every write copies the whole current map and assigns it back. Each call is therefore one
    // separate persist-and-announce, and a later write starts from the map the earlier one stored.
    GestureMap map = preferences.map();
    change(map);
    preferences.setMap(std::move(map));
}

// Switching on installs each field's standard action; switching off sets a default-constructed
// `GestureAction`.
void switchZone(Preferences& p, PadZone zone, bool on) {
    auto action = [on](ActionKind kind) { return on ? GestureAction(kind) : GestureAction(); };
    if (auto edge = zone.slideEdge()) {
        static constexpr std::array<SlideTarget, 3> standard{SlideTarget::brightness, SlideTarget::volume,
                                                             SlideTarget::keyboardLight};
        // The standard target is chosen by the edge's index, in the same order as the titles in
        // `slideInfo`: brightness, volume, keyboard light.
        SlideTarget target = on ? standard[edge->index()] : SlideTarget(SlideTarget::off);
        return write(p, [&](GestureMap& m) { m.setSlide(target, *edge); });
    }
    if (zone.getIf<PadZone::Bottom>()) {
        // These are three separate assignments, so anything watching sees two intermediate maps
        // before the third field changes.
        write(p, [&](GestureMap& m) { m.swipeLeft = action(ActionKind::previousTrack); });
        write(p, [&](GestureMap& m) { m.swipeRight = action(ActionKind::nextTrack); });
        write(p, [&](GestureMap& m) { m.bottomDoubleTap = action(ActionKind::playPause); });
        return;
    }
    if (auto c = zone.getIf<PadZone::AtCorner>()) {
        // Switching on installs only the double tap; a triple tap already there stays.
        write(p, [&](GestureMap& m) { m.setCorner(action(ActionKind::mute), c->corner, false); });
        // Switching off clears the triple tap as well, so the corner reads as off afterwards.
        if (!on) write(p, [&](GestureMap& m) { m.setCorner(GestureAction(), c->corner, true); });
        return;
    }
    if (zone.getIf<PadZone::Fingers>()) {
        return write(p, [&](GestureMap& m) { m.threeFingerTap = action(ActionKind::middleClick); });
    }
    if (auto s = zone.getIf<PadZone::SwipeIn>()) {
        // The action installed is the edge's suggested one from PadZone.h.
        return write(p, [&](GestureMap& m) { m.setSwipeIn(action(suggested(s->edge)), s->edge); });
    }
}

} // namespace

// `slideEdge` is checked first, so Right, Left and Top never reach the later branches. Fingers is
// the only alternative left for the fall-through.
ZoneInfo info(const Preferences& preferences, PadZone zone) {
    const GestureMap& map = preferences.map();
    if (auto edge = zone.slideEdge()) return slideInfo(map, *edge);
    if (zone.getIf<PadZone::Bottom>()) return bottomInfo(map);
    if (auto c = zone.getIf<PadZone::AtCorner>()) return cornerInfo(map, c->corner);
    if (auto s = zone.getIf<PadZone::SwipeIn>()) return swipeInInfo(map, s->edge);
    return fingersInfo(map);
}

// Both lambdas hold a raw pointer, so `preferences` must outlive the binding. Each `get` builds
// the whole description just to read `isOn`.
Binding<bool> isOnBinding(Preferences& preferences, PadZone zone) {
    Preferences* p = &preferences;
    return {[p, zone] { return info(*p, zone).isOn; }, [p, zone](bool on) { switchZone(*p, zone, on); }};
}

Binding<SlideTarget> slideBinding(Preferences& preferences, SlideEdge edge) {
    Preferences* p = &preferences;
    // The getter reads the current map on every call, and each set is exactly one whole-map write.
    return {[p, edge] { return p->map().slide(edge); },
            [p, edge](SlideTarget target) { write(*p, [&](GestureMap& m) { m.setSlide(target, edge); }); }};
}

Binding<GestureAction> cornerBinding(Preferences& preferences, Corner corner, bool triple) {
    Preferences* p = &preferences;
    return {[p, corner, triple] { return p->map().corner(corner, triple); },
            [p, corner, triple](GestureAction action) {
                // `action` is moved into the map copy, and `setCorner` with `triple` picks which
                // tap count it replaces.
                write(*p, [&](GestureMap& m) { m.setCorner(std::move(action), corner, triple); });
            }};
}

Binding<GestureAction> swipeInBinding(Preferences& preferences, PadEdge edge) {
    Preferences* p = &preferences;
    return {[p, edge] { return p->map().swipeInAction(edge); },
            [p, edge](GestureAction action) {
                // Like `cornerBinding`, each set copies the whole map and assigns it back once.
                write(*p, [&](GestureMap& m) { m.setSwipeIn(std::move(action), edge); });
            }};
}

} // namespace sorrelwick
