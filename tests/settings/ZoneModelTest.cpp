// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/ZoneModel.h"
#include "actions/ZonePalette.h"
#include "model/Preferences.h"
#include "model/PreferencesEffects.h"
#include "platform/MemoryDefaultsStore.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <unordered_set>

using namespace sorrelwick;

namespace {

using MapEdit = std::function<void(GestureMap&)>;

// Builds a GestureAction that carries only a kind, for expected map entries.
GestureAction act(ActionKind kind) {
    return GestureAction(kind);
}

/// Settings over a memory store, counting the change announcements and the map's writes.
class Settings {
public:
    // The edit is applied and saved before willChange is connected, so setup writes are not
    // counted and each test starts at zero announcements.
    explicit Settings(const MapEdit& edit = {}) : preferences(store, effects) {
        if (edit) {
            GestureMap m = preferences.map();
            edit(m);
            preferences.setMap(m);
        }
        // One count per willChange emission; the binding tests expect one emission per whole-map
        // assignment.
        preferences.willChange.connect([this] { ++announcements; });
    }

    // Parses the JSON last persisted under the map key, so tests can check that writes reach the
    // store and not only the map in memory.
    nlohmann::json storedMap() const {
        auto data = store.data(Preferences::Keys::map);
        return nlohmann::json::parse(std::string(data->begin(), data->end()));
    }

    // Members are built in declaration order, so store and effects exist before preferences is
    // built from them.
    MemoryDefaultsStore store;
    NoPreferencesEffects effects;
    Preferences preferences;
    int announcements = 0;
};

// Flattens a ZoneInfo for failure messages; an absent symbol or detail prints as "-".
std::string describe(const ZoneInfo& z) {
    std::string marks;
    for (const auto& m : z.marks)
        marks += "(" + m.label + ", " + m.symbol.value_or("-") + ")";
    return "title=" + z.title + " gesture=" + z.gesture + " action=" + z.action + " symbol=" + z.symbol +
           " isOn=" + (z.isOn ? "true" : "false") + " marks=" + marks + " detail=" + z.detail.value_or("-");
}

struct InfoCase {
    const char* name;
    MapEdit edit;
    PadZone zone;
    ZoneInfo expected;
};

// Table entries brace-initialise only ZoneInfo's leading fields, so these helpers copy one and add
// the detail line or the marks.
ZoneInfo withDetail(ZoneInfo z, std::string detail) {
    z.detail = std::move(detail);
    return z;
}
ZoneInfo withMarks(ZoneInfo z, std::vector<ZoneInfo::Mark> marks) {
    z.marks = std::move(marks);
    return z;
}

// An empty function, which Settings treats as no edit, leaving the stored defaults.
const MapEdit defaults = {};

} // namespace

TEST(ZoneInfoTest, DescribesEachZoneAsTheMapSays) {
    const std::string skipBack = "\u2190 Previous track";
    const std::string skipOn = "\u2192 Next track";
    // sep joins the parts of the action line, and wideSep the wider-spaced parts of the detail
    // line.
    const std::string sep = " \u00b7 ";
    const std::string wideSep = "  \u00b7  ";
    // The default cases pin the stock map: volume on the right, brightness on the left, keyboard
    // light on top, media on the bottom, and mute with screenshot area in the top-right corner.
    const InfoCase cases[] = {
        {"default right edge",
         defaults,
         PadZone::right(),
         {"Right edge", "Slide up or down", "Volume", "speaker.wave.2.fill", ZonePalette::volume, true}},
        {"default left edge",
         defaults,
         PadZone::left(),
         {"Left edge", "Slide up or down", "Brightness", "sun.max.fill", ZonePalette::brightness, true}},
        {"default top edge",
         defaults,
         PadZone::top(),
         {"Top edge", "Slide left or right", "Keyboard light", "light.max", ZonePalette::keyboard, true}},
        {"top edge off",
         [](GestureMap& m) { m.top = SlideTarget::off; },
         PadZone::top(),
         {"Top edge", "Slide left or right", "Nothing yet", "plus", ZonePalette::step, false}},
        {"a stepper is on, in the step colour",
         [](GestureMap& m) { m.right = SlideTarget::browserTabs; },
         PadZone::right(),
         {"Right edge", "Slide up or down", "Switch tabs", "square.on.square", ZonePalette::step, true}},
        {"default bottom: music and video", defaults, PadZone::bottom(),
         withDetail({"Bottom edge", "Swipe or double-tap", "Music & video", "playpause.fill",
                     ZonePalette::media, true},
                    skipBack + wideSep + skipOn + wideSep + "2\u00d7 Play / pause")},
        {"skips without a double tap", [](GestureMap& m) { m.bottomDoubleTap = {}; }, PadZone::bottom(),
         withDetail(
             {"Bottom edge", "Swipe or double-tap", "Skip tracks", "forward.fill", ZonePalette::media, true},
             skipBack + wideSep + skipOn)},
        {"skips with a mute double tap", [](GestureMap& m) { m.bottomDoubleTap = act(ActionKind::mute); },
         PadZone::bottom(),
         withDetail({"Bottom edge", "Swipe or double-tap", "Skip tracks" + sep + "2\u00d7 Mute",
                     "speaker.slash.fill", ZonePalette::media, true},
                    skipBack + wideSep + skipOn + wideSep + "2\u00d7 Mute")},
        {"only the right swipe",
         [](GestureMap& m) {
             // With only the right swipe left, both the action and the detail show that swipe
             // alone.
             m.swipeLeft = {};
             m.bottomDoubleTap = {};
         },
         PadZone::bottom(),
         withDetail({"Bottom edge", "Swipe or double-tap", skipOn, "forward.fill", ZonePalette::media, true},
                    skipOn)},
        {"swipes swapped are spelled out, left first; symbol from the right swipe",
         [](GestureMap& m) {
             // Swapped swipes have no short name, so both are spelled out, left first; the symbol
             // follows the right swipe's previous-track action.
             m.swipeLeft = act(ActionKind::nextTrack);
             m.swipeRight = act(ActionKind::previousTrack);
             m.bottomDoubleTap = {};
         },
         PadZone::bottom(),
         withDetail({"Bottom edge", "Swipe or double-tap",
                     "\u2190 Next track" + sep + "\u2192 Previous track", "backward.fill", ZonePalette::media,
                     true},
                    "\u2190 Next track" + wideSep + "\u2192 Previous track")},
        {"bottom off",
         [](GestureMap& m) {
             // With all three bottom entries empty, the zone is off and shows Nothing yet with
             // plus, yet keeps the media colour, unlike the top edge, which switches to the step
             // colour.
             m.swipeLeft = {};
             m.swipeRight = {};
             m.bottomDoubleTap = {};
         },
         PadZone::bottom(),
         {"Bottom edge", "Swipe or double-tap", "Nothing yet", "plus", ZonePalette::media, false}},
        {"default top-right corner", defaults, PadZone::corner(Corner::topRight),
         withMarks({"Top-right corner", "Double- or triple-tap",
                    "2\u00d7 Mute" + sep + "3\u00d7 Screenshot area", "speaker.slash.fill",
                    ZonePalette::corner, true},
                   {{"2\u00d7", "speaker.slash.fill"}, {"3\u00d7", "crop"}})},
        {"a corner with only a triple tap",
         [](GestureMap& m) { m.setCorner(act(ActionKind::lockScreen), Corner::bottomLeft, true); },
         PadZone::corner(Corner::bottomLeft),
         withMarks({"Bottom-left corner", "Double- or triple-tap", "3\u00d7 Lock", "lock.fill",
                    ZonePalette::corner, true},
                   {{"2\u00d7", std::nullopt}, {"3\u00d7", "lock.fill"}})},
        {"an empty corner", defaults, PadZone::corner(Corner::bottomRight),
         withMarks({"Bottom-right corner", "Double- or triple-tap", "Nothing yet", "plus",
                    ZonePalette::corner, false},
                   {{"2\u00d7", std::nullopt}, {"3\u00d7", std::nullopt}})},
        {"a corner whose entries are none", [](GestureMap& m) { m.setCorner({}, Corner::topRight, false); },
         PadZone::corner(Corner::topRight),
         withMarks({"Top-right corner", "Double- or triple-tap", "3\u00d7 Screenshot area", "crop",
                    ZonePalette::corner, true},
                   {{"2\u00d7", std::nullopt}, {"3\u00d7", "crop"}})},
        {"three-finger tap unset",
         defaults,
         PadZone::fingers(),
         {"Three-finger tap", "Tap with three fingers", "Nothing yet", "plus", ZonePalette::fingers, false}},
        {"three-finger tap set",
         [](GestureMap& m) { m.threeFingerTap = act(ActionKind::middleClick); },
         PadZone::fingers(),
         {"Three-finger tap", "Tap with three fingers", "Middle click", "computermouse.fill",
          ZonePalette::fingers, true}},
        {"unset swipe-in from the top shows its arrow",
         defaults,
         PadZone::swipeIn(PadEdge::top),
         {"Swipe in from top", "Quick flick toward the middle", "Nothing yet", "arrow.down",
          ZonePalette::swipeIn, false}},
        {"swipe-in entry of kind none is off",
         [](GestureMap& m) { m.setSwipeIn({}, PadEdge::left); },
         PadZone::swipeIn(PadEdge::left),
         {"Swipe in from left", "Quick flick toward the middle", "Nothing yet", "arrow.right",
          ZonePalette::swipeIn, false}},
        {"set swipe-in",
         [](GestureMap& m) { m.setSwipeIn(act(ActionKind::spotlight), PadEdge::bottom); },
         PadZone::swipeIn(PadEdge::bottom),
         {"Swipe in from bottom", "Quick flick toward the middle", "Search", "magnifyingglass",
          ZonePalette::swipeIn, true}},
        {"a website swipe-in uses the action's summary",
         [](GestureMap& m) {
             // The summary shortens the URL to its host, so "example.org/news" reads "Open
             // example.org".
             GestureAction a(ActionKind::openURL);
             a.url = "example.org/news";
             m.setSwipeIn(a, PadEdge::right);
         },
         PadZone::swipeIn(PadEdge::right),
         {"Swipe in from right", "Quick flick toward the middle", "Open example.org", "globe",
          ZonePalette::swipeIn, true}},
    };
    for (const auto& c : cases) {
        Settings s(c.edit);
        // info takes the preferences, not a map, and reads the current map on each call.
        ZoneInfo got = info(s.preferences, c.zone);
        EXPECT_EQ(got, c.expected) << c.name << "\n  got:      " << describe(got)
                                   << "\n  expected: " << describe(c.expected);
    }
}

TEST(ZoneInfoTest, ReadsTheMapAfreshEachTime) {
    Settings s;
    // The calls on either side of setMap show that info is not cached.
    EXPECT_TRUE(info(s.preferences, PadZone::right()).isOn);
    GestureMap m = s.preferences.map();
    m.right = SlideTarget::off;
    s.preferences.setMap(m);
    EXPECT_FALSE(info(s.preferences, PadZone::right()).isOn);
    EXPECT_EQ(info(s.preferences, PadZone::right()).action, "Nothing yet");
}

TEST(PadZoneTest, ThirteenDistinctZonesComparedAndHashedByValue) {
    // Thirteen zones: three slide edges, the bottom edge, four corners, the three-finger tap and
    // four swipe-ins.
    auto all = PadZone::all();
    std::unordered_set<PadZone> distinct(all.begin(), all.end());
    EXPECT_EQ(distinct.size(), 13u);
    EXPECT_EQ(PadZone::corner(Corner::topLeft), PadZone::corner(Corner::topLeft));
    EXPECT_NE(PadZone::corner(Corner::topLeft), PadZone::corner(Corner::topRight));
    // A swipe-in from an edge and the slide zone for that edge are different zones.
    EXPECT_NE(PadZone::swipeIn(PadEdge::left), PadZone::left());
    EXPECT_EQ(std::hash<PadZone>{}(PadZone::swipeIn(PadEdge::top)),
              std::hash<PadZone>{}(PadZone::swipeIn(PadEdge::top)));
    EXPECT_TRUE(distinct.contains(PadZone::swipeIn(PadEdge::bottom)));
}

TEST(PadZoneTest, SlideEdgeOnlyForTheThreeSlideEdges) {
    for (const PadZone& zone : PadZone::all()) {
        std::optional<SlideEdge> expected;
        if (zone == PadZone::right()) expected = SlideEdge::right;
        if (zone == PadZone::left()) expected = SlideEdge::left;
        if (zone == PadZone::top()) expected = SlideEdge::top;
        // Only right, left and top yield a slide edge; every other zone, bottom included, yields
        // none.
        EXPECT_EQ(zone.slideEdge(), expected) << zone.name();
    }
}

TEST(PadEdgeTest, DisplayMembers) {
    struct Row {
        PadEdge edge;
        std::string_view label, arrow;
        ActionKind suggested;
    };
    const Row rows[] = {{PadEdge::left, "left", "arrow.right", ActionKind::snapLeft},
                        {PadEdge::right, "right", "arrow.left", ActionKind::snapRight},
                        {PadEdge::top, "top", "arrow.down", ActionKind::missionControl},
                        {PadEdge::bottom, "bottom", "arrow.up", ActionKind::showDesktop}};
    for (const auto& r : rows) {
        EXPECT_EQ(r.edge.label(), r.label);
        // Each arrow points inward, away from its edge; suggested() gives the action written when
        // that swipe-in is switched on, as the switch cases below confirm.
        EXPECT_EQ(r.edge.inwardArrow(), r.arrow) << r.label;
        EXPECT_EQ(suggested(r.edge), r.suggested) << r.label;
    }
}

namespace {

// One switch row: a starting edit, the zone and the value to set, the number of whole-map writes
// that must take, and the edit that turns the start into the expected map.
struct SwitchCase {
    const char* name;
    MapEdit start;
    PadZone zone;
    bool on;
    int writes;       // whole-map assignments, each announced and persisted
    MapEdit expected; // applied to the starting map
};

} // namespace

TEST(IsOnBindingTest, SwitchingWritesTheStandardActionsOneAssignmentPerField) {
    // A custom app action placed in three spots, so the cases can check that switching on replaces
    // it with the standard action.
    auto custom = [](GestureMap& m) {
        GestureAction shortcut(ActionKind::openApp);
        shortcut.appPath = "/usr/share/applications/firefox.desktop";
        m.threeFingerTap = shortcut;
        m.setSwipeIn(shortcut, PadEdge::left);
        m.setCorner(shortcut, Corner::bottomLeft, false);
    };
    // Bottom takes three writes because each of its three entries is assigned on its own, corner
    // off takes two, one per tap table, and every other case takes one.
    const SwitchCase cases[] = {
        {"right on", [](GestureMap& m) { m.right = SlideTarget::off; }, PadZone::right(), true, 1,
         [](GestureMap& m) { m.right = SlideTarget::volume; }},
        {"right off", defaults, PadZone::right(), false, 1,
         [](GestureMap& m) { m.right = SlideTarget::off; }},
        {"left on replaces a stepper", [](GestureMap& m) { m.left = SlideTarget::zoom; }, PadZone::left(),
         true, 1, [](GestureMap& m) { m.left = SlideTarget::brightness; }},
        {"left off", defaults, PadZone::left(), false, 1, [](GestureMap& m) { m.left = SlideTarget::off; }},
        {"top on", [](GestureMap& m) { m.top = SlideTarget::off; }, PadZone::top(), true, 1,
         [](GestureMap& m) { m.top = SlideTarget::keyboardLight; }},
        {"top off", defaults, PadZone::top(), false, 1, [](GestureMap& m) { m.top = SlideTarget::off; }},
        {"bottom on from off",
         [](GestureMap& m) {
             m.swipeLeft = {};
             m.swipeRight = {};
             m.bottomDoubleTap = {};
         },
         PadZone::bottom(), true, 3,
         [](GestureMap& m) {
             m.swipeLeft = act(ActionKind::previousTrack);
             m.swipeRight = act(ActionKind::nextTrack);
             m.bottomDoubleTap = act(ActionKind::playPause);
         }},
        {"bottom off", defaults, PadZone::bottom(), false, 3,
         [](GestureMap& m) {
             m.swipeLeft = {};
             m.swipeRight = {};
             m.bottomDoubleTap = {};
         }},
        {"corner on sets the double tap and keeps the triple tap",
         [](GestureMap& m) {
             // Switching a corner on writes only the double tap, as mute, and keeps a triple tap
             // that is already set.
             m.setCorner(act(ActionKind::darkMode), Corner::bottomRight, false);
             m.setCorner(act(ActionKind::eyeBreak), Corner::bottomRight, true);
         },
         PadZone::corner(Corner::bottomRight), true, 1,
         [](GestureMap& m) { m.setCorner(act(ActionKind::mute), Corner::bottomRight, false); }},
        {"corner on replaces a customised action", custom, PadZone::corner(Corner::bottomLeft), true, 1,
         [](GestureMap& m) { m.setCorner(act(ActionKind::mute), Corner::bottomLeft, false); }},
        {"corner off stores none in both tables", defaults, PadZone::corner(Corner::topLeft), false, 2,
         [](GestureMap& m) {
             // Corner off writes none entries into both tables instead of removing the corner.
             m.setCorner({}, Corner::topLeft, false);
             m.setCorner({}, Corner::topLeft, true);
         }},
        {"fingers on", defaults, PadZone::fingers(), true, 1,
         [](GestureMap& m) { m.threeFingerTap = act(ActionKind::middleClick); }},
        {"fingers on replaces a customised action", custom, PadZone::fingers(), true, 1,
         [](GestureMap& m) { m.threeFingerTap = act(ActionKind::middleClick); }},
        {"fingers off", custom, PadZone::fingers(), false, 1, [](GestureMap& m) { m.threeFingerTap = {}; }},
        {"swipe-in left on", defaults, PadZone::swipeIn(PadEdge::left), true, 1,
         [](GestureMap& m) { m.setSwipeIn(act(ActionKind::snapLeft), PadEdge::left); }},
        {"swipe-in bottom on", defaults, PadZone::swipeIn(PadEdge::bottom), true, 1,
         [](GestureMap& m) { m.setSwipeIn(act(ActionKind::showDesktop), PadEdge::bottom); }},
        {"swipe-in on replaces a customised action", custom, PadZone::swipeIn(PadEdge::left), true, 1,
         [](GestureMap& m) { m.setSwipeIn(act(ActionKind::snapLeft), PadEdge::left); }},
        {"swipe-in top off leaves a none entry",
         [](GestureMap& m) { m.setSwipeIn(act(ActionKind::lockScreen), PadEdge::top); },
         PadZone::swipeIn(PadEdge::top), false, 1, [](GestureMap& m) { m.setSwipeIn({}, PadEdge::top); }},
    };
    for (const auto& c : cases) {
        Settings s(c.start);
        // The expected map starts from the map after setup, so each row's edit names only the
        // change.
        GestureMap expected = s.preferences.map();
        c.expected(expected);
        isOnBinding(s.preferences, c.zone).set(c.on);
        EXPECT_EQ(s.preferences.map(), expected) << c.name;
        EXPECT_EQ(s.announcements, c.writes) << c.name;
        // Decoding the stored JSON must give the same map, so every write is persisted.
        EXPECT_EQ(GestureMap::decoded(s.storedMap().dump()), expected) << c.name << ": persisted";
        // Reading back through a new binding must report the state just set.
        EXPECT_EQ(isOnBinding(s.preferences, c.zone).get(), c.on) << c.name;
    }
}

TEST(IsOnBindingTest, EachOfTheBottomWritesIsPersistedOnItsOwn) {
    Settings s([](GestureMap& m) {
        m.swipeLeft = {};
        m.swipeRight = {};
        m.bottomDoubleTap = {};
    });
    std::vector<nlohmann::json> seen;
    // Connected after the counting handler, this one saves the stored JSON at each announcement.
    s.preferences.willChange.connect([&] { seen.push_back(s.storedMap()); });
    isOnBinding(s.preferences, PadZone::bottom()).set(true);
    ASSERT_EQ(seen.size(), 3u);
    // Each announcement comes before its own write, so it sees the writes before it.
    EXPECT_EQ(seen[0]["swipeLeft"]["kind"], "none");
    EXPECT_EQ(seen[1]["swipeLeft"]["kind"], "previousTrack");
    EXPECT_EQ(seen[1]["swipeRight"]["kind"], "none");
    EXPECT_EQ(seen[2]["swipeRight"]["kind"], "nextTrack");
    EXPECT_EQ(seen[2]["bottomDoubleTap"]["kind"], "none");
    // After the third write the double tap is stored, and the zone again shows the full default
    // bottom set.
    EXPECT_EQ(s.storedMap()["bottomDoubleTap"]["kind"], "playPause");
    EXPECT_EQ(info(s.preferences, PadZone::bottom()).action, "Music & video");
}

TEST(IsOnBindingTest, CornerOffKeepsNoneEntriesUnderItsKey) {
    Settings s;
    isOnBinding(s.preferences, PadZone::corner(Corner::topLeft)).set(false);
    auto stored = s.storedMap();
    // Both tables keep an entry under the corner's key, with kind none.
    EXPECT_EQ(stored["doubleTap"]["topLeft"]["kind"], "none");
    EXPECT_EQ(stored["tripleTap"]["topLeft"]["kind"], "none");
    // A none entry reads back as a default GestureAction.
    EXPECT_EQ(cornerBinding(s.preferences, Corner::topLeft, false).get(), GestureAction());
    EXPECT_FALSE(info(s.preferences, PadZone::corner(Corner::topLeft)).isOn);
}

TEST(BindingsTest, ReadTheCurrentMapAndWriteTheWholeMapOnce) {
    Settings s;
    // Each binding is tied to one field: the top slide, the top-right triple tap and the right
    // swipe-in.
    auto slide = slideBinding(s.preferences, SlideEdge::top);
    auto corner = cornerBinding(s.preferences, Corner::topRight, true);
    auto swipe = swipeInBinding(s.preferences, PadEdge::right);
    EXPECT_EQ(slide.get(), SlideTarget::keyboardLight);
    EXPECT_EQ(corner.get(), act(ActionKind::screenshotSelection));
    EXPECT_EQ(swipe.get(), GestureAction());

    // A change made elsewhere is seen by a binding made earlier.
    GestureMap m = s.preferences.map();
    m.top = SlideTarget::spaces;
    s.preferences.setMap(m);
    EXPECT_EQ(slide.get(), SlideTarget::spaces);
    // Reset so that only the binding writes below are counted.
    s.announcements = 0;

    slide.set(SlideTarget::undoRedo);
    EXPECT_EQ(s.preferences.map().top, SlideTarget::undoRedo);
    EXPECT_EQ(s.storedMap()["top"], "undoRedo");

    GestureAction site(ActionKind::openURL);
    site.url = "https://example.org";
    // Setting the triple tap leaves the double tap at mute, as the next check shows.
    corner.set(site);
    EXPECT_EQ(s.preferences.map().corner(Corner::topRight, true), site);
    EXPECT_EQ(s.preferences.map().corner(Corner::topRight, false), act(ActionKind::mute));
    EXPECT_EQ(s.storedMap()["tripleTap"]["topRight"]["url"], "https://example.org");

    swipe.set(act(ActionKind::lockScreen));
    EXPECT_EQ(s.preferences.map().swipeInAction(PadEdge::right), act(ActionKind::lockScreen));
    // Setting a default GestureAction stores a none entry rather than dropping the key.
    swipe.set(GestureAction());
    EXPECT_EQ(s.storedMap()["swipeIn"]["right"]["kind"], "none");

    // Four binding sets give four announcements, one whole-map write each.
    EXPECT_EQ(s.announcements, 4);
}
