// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/GestureMap.h"

#include "actions/ActionJson.h"

#include <nlohmann/json.hpp>

namespace sorrelwick {

namespace {

using json = nlohmann::json;

// A key with no entry gives a default-constructed GestureAction.
GestureAction lookup(const GestureMap::ActionTable& table, std::string_view key) {
    auto it = table.find(key);
    return it == table.end() ? GestureAction() : it->second;
}

json tableJson(const GestureMap::ActionTable& table) {
    json object = json::object();
    for (const auto& [key, action] : table)
        object[key] = toJson(action);
    return object;
}

// The whole table or nothing: one bad entry fails it.
std::optional<GestureMap::ActionTable> tableFromJson(const json& object) {
    // A table stored as anything but an object, such as an array, fails, so decoded keeps that
    // table's default.
    if (!object.is_object()) return std::nullopt;
    GestureMap::ActionTable table;
    for (const auto& [key, value] : object.items()) {
        auto action = gestureActionFromJson(value);
        if (!action) return std::nullopt;
        table.emplace(key, std::move(*action));
    }
    return table;
}

const json* member(const json& object, const char* key) {
    auto it = object.find(key);
    // A null member counts as absent, so "right": null leaves the default target in place.
    if (it == object.end() || it->is_null()) return nullptr;
    return &*it;
}

// Builds a table keyed by corner raw names; emplace keeps the first action if a corner is listed
// twice.
GestureMap::ActionTable table(std::initializer_list<std::pair<Corner, ActionKind>> entries) {
    GestureMap::ActionTable t;
    for (auto [corner, kind] : entries)
        t.emplace(std::string(corner.rawValue()), GestureAction(kind));
    return t;
}

} // namespace

std::string_view GestureMap::Preset::label() const noexcept {
    // Indexed by the preset's index, so these entries must stay in the same order as Value.
    static constexpr std::array<std::string_view, 4> labels{"Everyday (the default)", "Music and video",
                                                            "Windows and desktops", "Just the sliders"};
    return labels[index()];
}

std::string_view GestureMap::Preset::detail() const noexcept {
    static constexpr std::array<std::string_view, 4> details{
        "Volume, brightness, keyboard light, media on the bottom, mute and screenshot in the top-right "
        "corner.",
        "Sliders plus media everywhere: corners play, pause, skip and mute.",
        "Sliders plus corners that snap windows, open the window overview and show the desktop.",
        "Only volume, brightness and keyboard light. No taps, so nothing fires by accident.",
    };
    // Same indexing as label: standard, media, windows, sliders.
    return details[index()];
}

// Starts from the default map. Each preset overwrites only what its case names, so media and
// windows keep the default slides and the swipe and bottom actions.
GestureMap GestureMap::Preset::map() const {
    GestureMap m;
    switch (*this) {
    // Standard is exactly the default map.
    case standard:
        break;
    case media:
        // Assigning a new table replaces the whole default doubleTap, so the default topLeft
        // keyboardLight entry is gone rather than merged in.
        m.doubleTap = table({{Corner::topLeft, ActionKind::previousTrack},
                             {Corner::topRight, ActionKind::nextTrack},
                             {Corner::bottomLeft, ActionKind::mute},
                             {Corner::bottomRight, ActionKind::playPause}});
        m.tripleTap = table({{Corner::topRight, ActionKind::screenshotSelection}});
        break;
    case windows:
        m.doubleTap = table({{Corner::topLeft, ActionKind::missionControl},
                             {Corner::topRight, ActionKind::showDesktop},
                             {Corner::bottomLeft, ActionKind::snapLeft},
                             {Corner::bottomRight, ActionKind::snapRight}});
        m.tripleTap = table(
            {{Corner::topRight, ActionKind::screenshotSelection}, {Corner::topLeft, ActionKind::maximize}});
        break;
    case sliders:
        // The slide edges are kept. threeFingerTap and swipeIn are already empty by default, so
        // after this every action in the map is none.
        m.swipeLeft = GestureAction();
        m.swipeRight = GestureAction();
        m.bottomDoubleTap = GestureAction();
        m.doubleTap.clear();
        m.tripleTap.clear();
        break;
    }
    return m;
}

// The top case breaks out of the switch and returns after it, so every path returns a value.
SlideTarget GestureMap::slide(SlideEdge edge) const {
    switch (edge) {
    case SlideEdge::left:
        return left;
    case SlideEdge::right:
        return right;
    case SlideEdge::top:
        break;
    }
    return top;
}

// There is no default case: an edge that matches no case leaves the map unchanged.
void GestureMap::setSlide(SlideTarget target, SlideEdge edge) {
    switch (edge) {
    case SlideEdge::left:
        left = target;
        return;
    case SlideEdge::right:
        right = target;
        return;
    case SlideEdge::top:
        top = target;
        return;
    }
}

// Keyed by the corner's raw name, the same form that setCorner writes and migratedMap fills.
GestureAction GestureMap::corner(Corner corner, bool triple) const {
    return lookup(triple ? tripleTap : doubleTap, corner.rawValue());
}

// insert_or_assign replaces an existing entry and adds a missing one.
void GestureMap::setCorner(GestureAction action, Corner corner, bool triple) {
    (triple ? tripleTap : doubleTap).insert_or_assign(std::string(corner.rawValue()), std::move(action));
}

GestureAction GestureMap::swipeInAction(PadEdge edge) const {
    return lookup(swipeIn, edge.rawValue());
}

void GestureMap::setSwipeIn(GestureAction action, PadEdge edge) {
    swipeIn.insert_or_assign(std::string(edge.rawValue()), std::move(action));
}

// Duplicates are kept. Table entries come in std::map key order, so the result has the same order
// for equal maps.
std::vector<GestureAction> GestureMap::allActions() const {
    std::vector<GestureAction> all{swipeLeft, swipeRight, bottomDoubleTap, threeFingerTap};
    for (const ActionTable* t : {&doubleTap, &tripleTap, &swipeIn})
        for (const auto& [key, action] : *t)
            all.push_back(action);
    return all;
}

std::string GestureMap::encoded() const {
    // All ten keys are written even when they hold defaults, and decoded looks each one up by the
    // same name.
    json object = {
        {"right", toJson(right)},
        {"left", toJson(left)},
        {"top", toJson(top)},
        {"swipeLeft", toJson(swipeLeft)},
        {"swipeRight", toJson(swipeRight)},
        {"bottomDoubleTap", toJson(bottomDoubleTap)},
        {"threeFingerTap", toJson(threeFingerTap)},
        {"doubleTap", tableJson(doubleTap)},
        {"tripleTap", tableJson(tripleTap)},
        {"swipeIn", tableJson(swipeIn)},
    };
    // Every text value is written losslessly (ActionJson); only a table key can hold bytes that
    // are not UTF-8, and such a key names no corner or edge.
    return object.dump(-1, ' ', false, json::error_handler_t::replace);
}

std::optional<GestureMap> GestureMap::decoded(std::string_view text) {
    // Parsing without exceptions turns malformed text into a discarded value instead of a throw.
    json object = json::parse(text, nullptr, false);
    if (object.is_discarded() || !object.is_object()) return std::nullopt;

    GestureMap m;
    // Each pair points into m, so a readable value overwrites that field and an unreadable one
    // leaves its default.
    for (auto [key, field] : {std::pair{"right", &m.right}, {"left", &m.left}, {"top", &m.top}})
        if (const json* v = member(object, key))
            if (auto target = slideTargetFromJson(*v)) *field = *target;
    for (auto [key, field] : {std::pair{"swipeLeft", &m.swipeLeft},
                              {"swipeRight", &m.swipeRight},
                              {"bottomDoubleTap", &m.bottomDoubleTap},
                              {"threeFingerTap", &m.threeFingerTap}})
        if (const json* v = member(object, key))
            if (auto action = gestureActionFromJson(*v)) *field = std::move(*action);
    // A table is taken whole or not at all (see tableFromJson), so a single bad entry keeps the
    // default table.
    for (auto [key, field] :
         {std::pair{"doubleTap", &m.doubleTap}, {"tripleTap", &m.tripleTap}, {"swipeIn", &m.swipeIn}})
        if (const json* v = member(object, key))
            if (auto t = tableFromJson(*v)) *field = std::move(*t);
    // Unknown top-level keys are ignored, so an object with none of the ten keys decodes to the
    // default map.
    return m;
}

} // namespace sorrelwick
