// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/GestureMap.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>

using namespace sorrelwick;
using json = nlohmann::json;

namespace {

// Shorthand for an action that carries only a kind.
GestureAction act(ActionKind::Value kind) {
    return GestureAction(kind);
}

// Fails the test on text that will not decode, but returns a default map so the comparison that
// follows still runs.
GestureMap decodedOrFail(const std::string& text) {
    auto m = GestureMap::decoded(text);
    EXPECT_TRUE(m) << text;
    return m.value_or(GestureMap());
}

} // namespace

TEST(GestureMap, LookupsFallBackToNoneAndSettersNeverRemoveAKey) {
    GestureMap m;
    // The default map has topLeft and topRight double taps and a topRight triple tap. Every other
    // corner or swipe-in lookup gives a none action.
    EXPECT_EQ(m.corner(Corner::topRight, false), act(ActionKind::mute));
    EXPECT_EQ(m.corner(Corner::topLeft, false), act(ActionKind::keyboardLight));
    EXPECT_EQ(m.corner(Corner::topRight, true), act(ActionKind::screenshotSelection));
    EXPECT_EQ(m.corner(Corner::bottomLeft, false), GestureAction());
    EXPECT_EQ(m.corner(Corner::topLeft, true), GestureAction());
    EXPECT_EQ(m.swipeInAction(PadEdge::left), GestureAction());

    // Setting none keeps the key with a none entry. This overrides the default and makes the map
    // unequal to a fresh one.
    m.setCorner(GestureAction(), Corner::topRight, false);
    EXPECT_EQ(m.doubleTap.count("topRight"), 1u) << "a none action is stored, not removed";
    EXPECT_EQ(m.doubleTap.at("topRight").kind, ActionKind::none);
    EXPECT_EQ(m.corner(Corner::topRight, false), GestureAction());
    EXPECT_NE(m, GestureMap()) << "an explicit none differs from the default entry";

    m.setCorner(act(ActionKind::lockScreen), Corner::bottomRight, true);
    EXPECT_EQ(m.tripleTap.at("bottomRight"), act(ActionKind::lockScreen));
    // lockScreen went into the triple-tap table, so the double-tap lookup for that corner still
    // finds nothing.
    EXPECT_EQ(m.corner(Corner::bottomRight, false), GestureAction()) << "double and triple are separate";

    GestureAction url(ActionKind::openURL);
    url.url = "example.org";
    // There are no default swipe-in entries, so after this one setSwipeIn the table holds exactly
    // one.
    m.setSwipeIn(url, PadEdge::bottom);
    EXPECT_EQ(m.swipeInAction(PadEdge::bottom), url);
    EXPECT_EQ(m.swipeIn.size(), 1u);

    for (SlideEdge e : SlideEdge::allCases()) {
        GestureMap s;
        s.setSlide(SlideTarget::zoom, e);
        EXPECT_EQ(s.slide(e), SlideTarget::zoom) << e.rawValue();
        // Each bool comparison adds 1 when a field differs from the default, so a total of 1 means
        // setSlide touched only the matching edge.
        int changed =
            (s.left != GestureMap().left) + (s.right != GestureMap().right) + (s.top != GestureMap().top);
        EXPECT_EQ(changed, 1) << e.rawValue();
    }
    EXPECT_EQ(GestureMap().slide(SlideEdge::right), SlideTarget::volume);
    EXPECT_EQ(GestureMap().slide(SlideEdge::left), SlideTarget::brightness);
    EXPECT_EQ(GestureMap().slide(SlideEdge::top), SlideTarget::keyboardLight);
    EXPECT_EQ(GestureMap().swipe(true), act(ActionKind::nextTrack));
    EXPECT_EQ(GestureMap().swipe(false), act(ActionKind::previousTrack));
}

TEST(GestureMap, AllActionsListsSinglesFirstThenEveryTableEntry) {
    GestureMap m;
    m.setSwipeIn(act(ActionKind::spotlight), PadEdge::left);
    m.doubleTap.emplace("middle", act(ActionKind::darkMode));
    // The defaults give four singles plus three table entries. The added middle double tap and
    // left swipe-in make nine.
    auto all = m.allActions();
    ASSERT_EQ(all.size(), 9u);
    // The singles come first in a fixed order: swipe left, swipe right, bottom double tap, then
    // the three-finger tap, which is none by default.
    EXPECT_EQ(std::vector(all.begin(), all.begin() + 4),
              (std::vector{act(ActionKind::previousTrack), act(ActionKind::nextTrack),
                           act(ActionKind::playPause), GestureAction()}));
    // Order inside the tables is not checked, only that each entry appears exactly once after the
    // singles.
    for (auto kind : {ActionKind::mute, ActionKind::keyboardLight, ActionKind::darkMode,
                      ActionKind::screenshotSelection, ActionKind::spotlight})
        EXPECT_EQ(std::count(all.begin() + 4, all.end(), act(kind)), 1) << ActionKind(kind).rawValue();
    EXPECT_EQ(all.back(), act(ActionKind::spotlight)) << "swipe-ins come last";
}

TEST(GestureMapPreset, CasesLabelsAndDetails) {
    using P = GestureMap::Preset;
    ASSERT_EQ(P::allCases().size(), 4u);
    EXPECT_EQ(P::allCases()[0], P::standard);
    EXPECT_EQ(P::allCases()[3], P::sliders);
    // fromRaw matches case-sensitively, so "Windows" gives nothing.
    EXPECT_EQ(P::fromRaw("windows"), P::windows);
    EXPECT_FALSE(P::fromRaw("Windows"));
    EXPECT_EQ(P(P::standard).label(), "Everyday (the default)");
    EXPECT_EQ(P(P::media).label(), "Music and video");
    EXPECT_EQ(P(P::windows).label(), "Windows and desktops");
    EXPECT_EQ(P(P::sliders).label(), "Just the sliders");
    EXPECT_EQ(P(P::sliders).detail(),
              "Only volume, brightness and keyboard light. No taps, so nothing fires by accident.");
    EXPECT_EQ(P(P::media).detail(), "Sliders plus media everywhere: corners play, pause, skip and mute.");
}

TEST(GestureMapPreset, MapsChangeOnlyTheirCornersAndBottom) {
    using P = GestureMap::Preset;
    EXPECT_EQ(P(P::standard).map(), GestureMap());

    // The media and windows presets replace only corner tables, and every other field keeps its
    // default. That is why media leaves the default topRight triple tap in place.
    GestureMap media;
    media.doubleTap = {{"topLeft", act(ActionKind::previousTrack)},
                       {"topRight", act(ActionKind::nextTrack)},
                       {"bottomLeft", act(ActionKind::mute)},
                       {"bottomRight", act(ActionKind::playPause)}};
    EXPECT_EQ(P(P::media).map(), media);

    GestureMap windows;
    windows.doubleTap = {{"topLeft", act(ActionKind::missionControl)},
                         {"topRight", act(ActionKind::showDesktop)},
                         {"bottomLeft", act(ActionKind::snapLeft)},
                         {"bottomRight", act(ActionKind::snapRight)}};
    windows.tripleTap = {{"topRight", act(ActionKind::screenshotSelection)},
                         {"topLeft", act(ActionKind::maximize)}};
    EXPECT_EQ(P(P::windows).map(), windows);

    // The sliders preset keeps the three slide edges and clears every tap and swipe, so no action
    // in allActions is set.
    GestureMap sliders;
    sliders.swipeLeft = sliders.swipeRight = sliders.bottomDoubleTap = GestureAction();
    sliders.doubleTap.clear();
    sliders.tripleTap.clear();
    EXPECT_EQ(P(P::sliders).map(), sliders);
    for (const auto& a : P(P::sliders).map().allActions())
        EXPECT_FALSE(a.isSet());
}

TEST(GestureMapJson, WritesAllTenKeysAndReadsBackEqual) {
    GestureMap m = GestureMap::Preset(GestureMap::Preset::sliders).map();
    // Every field is written, even empty tables and none actions, so the key list has all ten.
    json j = json::parse(m.encoded());
    std::vector<std::string> keys;
    for (const auto& [k, v] : j.items())
        keys.push_back(k);
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(keys,
              (std::vector<std::string>{"bottomDoubleTap", "doubleTap", "left", "right", "swipeIn",
                                        "swipeLeft", "swipeRight", "threeFingerTap", "top", "tripleTap"}));
    // An empty table becomes an empty object, and a none action is written with its kind alone.
    EXPECT_EQ(j["doubleTap"], json::object());
    EXPECT_EQ(j["swipeLeft"], (json{{"kind", "none"}}));
    EXPECT_EQ(j["right"], "volume");

    // Parameters and keys that name no corner survive the trip.
    GestureMap rich;
    GestureAction shortcut(ActionKind::keyboardShortcut);
    shortcut.shortcut = KeyCombo(0, 0x100000, "⌘A");
    GestureAction app(ActionKind::openApp);
    app.appPath = "/usr/share/applications/org.example.Editor.desktop";
    app.url = ""; // a parameter the kind does not read is kept too
    rich.threeFingerTap = shortcut;
    rich.setCorner(app, Corner::bottomLeft, false);
    rich.tripleTap.emplace("centre", act(ActionKind::mute));
    // A none swipe-in entry is kept as an entry, so the decoded map must hold it too in order to
    // compare equal.
    rich.setSwipeIn(GestureAction(), PadEdge::top);
    rich.top = SlideTarget::scrollPage;
    EXPECT_EQ(GestureMap::decoded(rich.encoded()), rich);
}

TEST(GestureMapJson, DecodingIsTolerantFieldByField) {
    struct Case {
        const char* name;
        std::string text;
        std::function<void(GestureMap&)> expectedChange;
    };
    auto none = [](GestureMap&) {};
    // Each case names the change from a default map that decoding should produce. A field that
    // fails to read keeps its default, and the decode as a whole still succeeds.
    const Case cases[] = {
        {"one slide target", R"({"right":"brightness"})",
         [](GestureMap& m) { m.right = SlideTarget::brightness; }},
        {"empty double taps", R"({"doubleTap":{}})", [](GestureMap& m) { m.doubleTap.clear(); }},
        {"unknown slide target", R"({"left":"sideways"})", none},
        {"slide target of the wrong type", R"({"left":3,"top":null})", none},
        {"one bad corner entry fails the whole table",
         R"({"doubleTap":{"topLeft":{"kind":"Mute"},"topRight":{"kind":"mute"}},"tripleTap":{}})",
         [](GestureMap& m) { m.tripleTap.clear(); }},
        {"a table that is no object", R"({"doubleTap":[{"kind":"mute"}],"swipeIn":"left"})", none},
        {"null action", R"({"swipeLeft":null})", none},
        {"action with a mistyped parameter", R"({"swipeLeft":{"kind":"openURL","url":5}})", none},
        {"action with a parameter", R"({"swipeLeft":{"kind":"openURL","url":"example.org","extra":1}})",
         [](GestureMap& m) {
             // Known parameters are kept and unknown ones such as extra are ignored. A mistyped
             // url, as in the case before, drops the whole action back to its default.
             m.swipeLeft = GestureAction(ActionKind::openURL);
             m.swipeLeft.url = "example.org";
         }},
        {"null parameter is no parameter", R"({"bottomDoubleTap":{"kind":"mute","url":null}})",
         [](GestureMap& m) { m.bottomDoubleTap = GestureAction(ActionKind::mute); }},
        {"key that names no corner is kept", R"({"doubleTap":{"middle":{"kind":"mute"}}})",
         [](GestureMap& m) {
             // A table that decodes replaces the default table whole, so the default topLeft and
             // topRight double taps are gone.
             m.doubleTap = {{"middle", GestureAction(ActionKind::mute)}};
         }},
        {"unknown keys are ignored", R"({"version":2,"right":"zoom"})",
         [](GestureMap& m) { m.right = SlideTarget::zoom; }},
        {"empty object", "{}", none},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Starting from a default map makes a rejected table visible. With the kind written
        // "Mute", doubleTap keeps its defaults, while the empty tripleTap still clears its table.
        GestureMap expected;
        c.expectedChange(expected);
        EXPECT_EQ(decodedOrFail(c.text), expected);
    }
}

TEST(GestureMapJson, TextThatIsNoObjectFailsWhole) {
    // Anything other than a JSON object, including a truncated one, fails the decode as a whole
    // rather than yielding a default map.
    for (const char* text : {"[]", "\"map\"", "not json", "", "null", "42", "{\"right\":\"volume\""})
        EXPECT_FALSE(GestureMap::decoded(text)) << text;
}

TEST(GestureMapJson, UnknownTableKeysAreWrittenBack) {
    // "diagonal" names no edge, so lookups never reach it, yet encoding writes it back unchanged.
    GestureMap m = decodedOrFail(R"({"swipeIn":{"diagonal":{"kind":"mute"},"left":{"kind":"lockScreen"}}})");
    EXPECT_EQ(m.swipeInAction(PadEdge::left), GestureAction(ActionKind::lockScreen));
    json j = json::parse(m.encoded());
    EXPECT_EQ(j["swipeIn"]["diagonal"], (json{{"kind", "mute"}}));
}

TEST(GestureMapJson, TextsThatAreNotUtf8KeepTheirBytes) {
    // Linux file names may hold any bytes: Latin-1 here, and a lone continuation byte.
    GestureMap m;
    GestureAction app(ActionKind::openApp);
    app.appPath = "/opt/caf\xe9/app";
    GestureAction shortcut(ActionKind::keyboardShortcut);
    shortcut.shortcut = KeyCombo(38, 0x40000, "\x80J");
    GestureAction named(ActionKind::runShortcut);
    named.shortcutName = "Mor\xe7ning";
    named.url = "example.org/\xff";
    m.threeFingerTap = app;
    m.setCorner(app, Corner::bottomLeft, false);
    m.setSwipeIn(shortcut, PadEdge::left);
    m.setCorner(named, Corner::topLeft, true);

    std::string text = m.encoded();
    EXPECT_EQ(GestureMap::decoded(text), m);
    json j = json::parse(text);
    // A text that is not UTF-8 is written as an object whose "$bytes" field holds a base64 string
    // of its bytes. Decoding restores the same bytes, as the round trip above checks.
    EXPECT_EQ(j["threeFingerTap"]["appPath"], (json{{"$bytes", "L29wdC9jYWbpL2FwcA=="}}));

    // A reader that knows only strings drops such an action (its field keeps its default)
    // instead of reading some other path.
    json plain = j;
    plain["threeFingerTap"]["appPath"] = {{"$bytes", "not base64"}};
    // A "$bytes" value that fails to decode drops only that action. The rest of the map still
    // decodes, so the optional holds a value.
    EXPECT_EQ(GestureMap::decoded(plain.dump())->threeFingerTap, GestureAction());

    // UTF-8 texts keep the plain string form.
    app.appPath = "/opt/café/app";
    m.threeFingerTap = app;
    // Once the path is valid UTF-8, it is written as a plain JSON string again.
    EXPECT_EQ(json::parse(m.encoded())["threeFingerTap"]["appPath"], "/opt/café/app");
}
