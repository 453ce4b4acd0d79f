// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/Preferences.h"
#include "model/PreferencesEffects.h"
#include "platform/MemoryDefaultsStore.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <sstream>

using namespace sorrelwick;

namespace {

using Log = std::vector<std::string>;

/// Records every side effect into a shared log.
class RecordingEffects final : public PreferencesEffects {
public:
    // Checks that Preferences loads every setting through typed readers with clamps and fallbacks,
    // registers its defaults instead of writing them, and signals before it stores, writes and
    // runs a side effect. It also checks that the gesture map is rebuilt when missing or
    // unreadable, and that the edge configuration follows the map and the feel settings.
    // RecordingEffects and LoggingStore push into one shared Log, so a single vector shows the
    // order of the willChange signal, the store writes and the effects. Fixture builds a
    // Preferences over a LoggingStore seeded with earlier values, connects willChange to the same
    // log, then clears it, so each test sees only what happens after construction.
    explicit RecordingEffects(Log& log) : log_(log) {}
    void applyAppearance(AppearanceMode mode) override {
        log_.push_back("applyAppearance " + std::string(mode.rawValue()));
    }
    void keepKeyboardLightOn(bool on) override {
        log_.push_back(on ? "keepKeyboardLightOn true" : "keepKeyboardLightOn false");
    }
    void restartEyeBreaks() override { log_.push_back("restartEyeBreaks"); }
    void sendUsageIfDue() override { log_.push_back("sendUsageIfDue"); }

private:
    // Held by reference, so the log must outlive these effects; Fixture gets that by declaring its
    // log before its effects and store.
    Log& log_;
};

/// A memory store whose writes land in the same log as the signal and the effects.
class LoggingStore final : public DefaultsStore {
public:
    // The dictionary seeds the inner memory store and plays the values a previous run left behind;
    // left empty it gives a fresh store.
    explicit LoggingStore(Log& log, DefaultsDictionary stored = {}) : log_(log), inner(std::move(stored)) {}
    void registerDefaults(const DefaultsDictionary& d) override { inner.registerDefaults(d); }
    std::optional<DefaultsValue> object(std::string_view key) const override { return inner.object(key); }
    bool hasValue(std::string_view key) const override { return inner.hasValue(key); }
    // Only set is logged, before it is forwarded; registerDefaults and remove pass through
    // silently, so the log records writes and nothing else of the store.
    void set(std::string_view key, DefaultsValue value) override {
        log_.push_back("write " + std::string(key));
        inner.set(key, std::move(value));
    }
    void remove(std::string_view key) override { inner.remove(key); }

private:
    Log& log_;

public:
    // Public so tests can read stored() and registered() directly, past the logging layer, and
    // seed a second Fixture from what the first one wrote.
    MemoryDefaultsStore inner;
};

// Copies the characters byte for byte into DefaultsData, the binary form in which the gesture map
// is expected to be stored.
DefaultsData bytes(std::string_view s) {
    return DefaultsData(s.begin(), s.end());
}

// Gives the stored map's bytes as text, or an empty string when data() finds nothing under
// gestureMap.
std::string mapText(const DefaultsStore& store) {
    auto data = store.data("gestureMap");
    return data ? std::string(data->begin(), data->end()) : std::string();
}

// Falls back to the sliders preset rather than GestureMap(); the sliders preset yields a different
// edge configuration from the default map, so an undecodable stored map fails comparisons with
// GestureMap() instead of passing them by chance.
GestureMap storedMap(const DefaultsStore& store) {
    return GestureMap::decoded(mapText(store))
        .value_or(GestureMap::Preset(GestureMap::Preset::sliders).map());
}

// Member order matters: log is built first because effects and store keep references to it, and
// prefs is made in the constructor body only once the store exists.
struct Fixture {
    Log log;
    RecordingEffects effects{log};
    LoggingStore store;
    std::unique_ptr<Preferences> prefs;

    explicit Fixture(DefaultsDictionary stored = {}) : store(log, std::move(stored)) {
        // Constructing Preferences already touches the store, for example writing a rebuilt
        // gestureMap when none is stored.
        prefs = std::make_unique<Preferences>(store, effects);
        // Connected after construction and logged into the same vector as the writes and effects,
        // so each setter's signal can be ordered against them.
        prefs->willChange.connect([this] { log.push_back("willChange"); });
        // Drops the construction-time write of the rebuilt map, so every test's log starts empty.
        log.clear();
    }
};

/// Every setting rendered as text, to compare whole settings objects.
std::string describe(const Preferences& p) {
    // Booleans print as 0 or 1 and the map as its encoding, so two instances with equal text hold
    // equal settings; used to compare a reloaded instance with the one that wrote the store.
    std::ostringstream s;
    s << p.enabled() << p.screenshotToClipboard() << p.reverse() << p.preciseSliding() << p.freezeCursor()
      << p.showHUD() << p.edgeGlow() << ' ' << p.edgeWidth() << ' ' << p.sensitivity() << ' '
      << p.activeArea().rawValue() << ' ' << p.requiredModifier().rawValue() << ' ' << p.haptics().rawValue()
      << ' ' << p.appearance().rawValue() << ' ' << p.hasOnboarded() << p.keepKeyboardLightOn()
      << p.eyeBreaks() << ' ' << p.eyeBreakMinutes() << ' ' << p.eyeBreakSeconds() << ' ' << p.shareUsage()
      << ' ' << p.map().encoded();
    return s.str();
}

} // namespace

// A fresh store reads every default back, yet afterwards holds one key only: the rebuilt
// gestureMap, stored as data. The other settings come from registered defaults that are never
// written.
TEST(Preferences, FreshStoreGivesTheDefaultsAndHoldsOnlyTheRebuiltMap) {
    Fixture f;
    const Preferences& p = *f.prefs;
    EXPECT_TRUE(p.enabled());
    EXPECT_EQ(p.map(), GestureMap());
    EXPECT_FALSE(p.screenshotToClipboard());
    EXPECT_FALSE(p.reverse());
    EXPECT_FALSE(p.preciseSliding());
    EXPECT_TRUE(p.freezeCursor());
    EXPECT_TRUE(p.showHUD());
    EXPECT_TRUE(p.edgeGlow());
    EXPECT_EQ(p.edgeWidth(), 0.05);
    EXPECT_EQ(p.sensitivity(), 1.0);
    EXPECT_EQ(p.activeArea(), ActiveArea::whole);
    EXPECT_EQ(p.requiredModifier(), RequiredModifier::none);
    EXPECT_EQ(p.haptics(), HapticStrength::medium);
    EXPECT_EQ(p.appearance(), AppearanceMode::system);
    EXPECT_FALSE(p.hasOnboarded());
    EXPECT_FALSE(p.keepKeyboardLightOn());
    EXPECT_FALSE(p.eyeBreaks());
    EXPECT_EQ(p.eyeBreakMinutes(), 20);
    EXPECT_EQ(p.eyeBreakSeconds(), 20);
    EXPECT_TRUE(p.shareUsage());

    // Exactly one stored entry proves the nineteen defaults were registered, not written.
    ASSERT_EQ(f.store.inner.stored().size(), 1u);
    ASSERT_TRUE(f.store.inner.hasValue("gestureMap"));
    EXPECT_TRUE(f.store.inner.stored().at("gestureMap").holds<DefaultsData>()) << "the map is stored as data";
    EXPECT_EQ(storedMap(f.store), GestureMap());

    // Enums are registered as their raw lowercase text; edgeGlow is kept under the key
    // showEdgeGlow, and gestureMap is not registered at all.
    const DefaultsDictionary registered{
        {"enabled", true},
        {"screenshotToClipboard", false},
        {"reverse", false},
        {"preciseSliding", false},
        {"freezeCursor", true},
        {"showHUD", true},
        {"showEdgeGlow", true},
        {"edgeWidth", 0.05},
        {"sensitivity", 1.0},
        {"activeArea", "whole"},
        {"requiredModifier", "none"},
        {"haptics", "medium"},
        {"appearance", "system"},
        {"hasOnboarded", false},
        {"keepKeyboardLightOn", false},
        {"eyeBreaks", false},
        {"eyeBreakMinutes", 20},
        {"eyeBreakSeconds", 20},
        {"shareUsage", true},
    };
    EXPECT_EQ(f.store.inner.registered(), registered);
}

// Each case seeds one key with an odd stored value and reads back the setting's text, checking
// that the reader parses, clamps or falls back, and that loading leaves the stored value
// untouched.
TEST(Preferences, LoadingAppliesTheTypedReadersClampsAndFallbacks) {
    struct Case {
        const char* key;
        DefaultsValue stored;
        std::function<std::string(const Preferences&)> read;
        std::string expected;
    };
    // Every reader turns its setting into text so all cases share one std::function signature and
    // one comparison.
    auto minutes = [](const Preferences& p) { return std::to_string(p.eyeBreakMinutes()); };
    auto seconds = [](const Preferences& p) { return std::to_string(p.eyeBreakSeconds()); };
    auto appearance = [](const Preferences& p) { return std::string(p.appearance().rawValue()); };
    auto area = [](const Preferences& p) { return std::string(p.activeArea().rawValue()); };
    auto modifier = [](const Preferences& p) { return std::string(p.requiredModifier().rawValue()); };
    auto haptics = [](const Preferences& p) { return std::string(p.haptics().rawValue()); };
    // Default stream formatting prints -2.0 as "-2" and 3.5 as "3.5", matching the expected
    // strings.
    auto number = [](double d) {
        std::ostringstream s;
        s << d;
        return s.str();
    };
    auto sensitivity = [number](const Preferences& p) { return number(p.sensitivity()); };
    auto width = [number](const Preferences& p) { return number(p.edgeWidth()); };
    auto enabled = [](const Preferences& p) { return std::string(p.enabled() ? "on" : "off"); };
    auto share = [](const Preferences& p) { return std::string(p.shareUsage() ? "on" : "off"); };

    // Worked cases: minutes clamp up to 1 (0 and -5 give 1), " 30 " parses despite spaces, 2.9
    // truncates to 2, and "soon" gives 1 rather than the default 20. Seconds clamp up to 5, and
    // true also gives 5. Enum text must match exactly ("Dark", "FN" and "" fall back), and data is
    // not read as text. Sensitivity and width are not clamped. "no" and 0 are off, "YES" on, while
    // data or an array turns shareUsage off instead of keeping its default on.
    const Case cases[] = {
        {"eyeBreakMinutes", 0, minutes, "1"},
        {"eyeBreakMinutes", -5, minutes, "1"},
        {"eyeBreakMinutes", 90, minutes, "90"},
        {"eyeBreakMinutes", " 30 ", minutes, "30"},
        {"eyeBreakMinutes", 2.9, minutes, "2"},
        {"eyeBreakMinutes", "soon", minutes, "1"},
        {"eyeBreakSeconds", 3, seconds, "5"},
        {"eyeBreakSeconds", 5, seconds, "5"},
        {"eyeBreakSeconds", 300, seconds, "300"},
        {"eyeBreakSeconds", true, seconds, "5"},
        {"appearance", "Dark", appearance, "system"},
        {"appearance", "dark", appearance, "dark"},
        {"appearance", "light", appearance, "light"},
        {"appearance", bytes("dark"), appearance, "system"},
        {"activeArea", "sideways", area, "whole"},
        {"activeArea", "quarter", area, "quarter"},
        {"activeArea", 3, area, "whole"},
        {"requiredModifier", "FN", modifier, "none"},
        {"requiredModifier", "fn", modifier, "fn"},
        {"haptics", "loud", haptics, "medium"},
        {"haptics", "strong", haptics, "strong"},
        {"haptics", "", haptics, "medium"},
        {"sensitivity", -2.0, sensitivity, "-2"},
        {"sensitivity", 7, sensitivity, "7"},
        {"edgeWidth", "0.1", width, "0.1"},
        {"edgeWidth", 3.5, width, "3.5"},
        {"enabled", "no", enabled, "off"},
        {"enabled", 0, enabled, "off"},
        {"enabled", "YES", enabled, "on"},
        {"shareUsage", bytes("1"), share, "off"},
        {"shareUsage", DefaultsArray{true}, share, "off"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + c.expected);
        // A fresh fixture per case, so no value carries over between cases.
        Fixture f({{c.key, c.stored}});
        EXPECT_EQ(c.read(*f.prefs), c.expected);
        // Compares against the exact stored variant, so even a clamped or rejected value must stay
        // as it was.
        EXPECT_EQ(f.store.inner.object(c.key), c.stored) << "loading writes nothing back";
    }
}

// Each setter must log willChange, then one write of its own key, then only its listed effects;
// the written value is checked by exact type, and a second load must reproduce every setting.
TEST(Preferences, EachSetterSignalsThenStoresThenWritesThenRunsItsEffect) {
    struct Case {
        const char* name;
        std::function<void(Preferences&)> set;
        const char* key;
        DefaultsValue written;
        Log effects;
    };
    // A default map changed on one side; its encoding stored as bytes is the expected written
    // value.
    GestureMap custom;
    custom.right = SlideTarget::zoom;
    const std::string customText = custom.encoded();
    // Case notes: setting appearance to its current value still applies it; the keyboard light
    // effect runs both ways; any eyeBreaks or minutes change restarts breaks, while seconds
    // restart nothing. shareUsage sends only when turned on, and zero minutes is stored as 0.
    const Case cases[] = {
        {"enabled", [](Preferences& p) { p.setEnabled(false); }, "enabled", false, {}},
        {"map", [&](Preferences& p) { p.setMap(custom); }, "gestureMap", bytes(customText), {}},
        {"screenshotToClipboard",
         [](Preferences& p) { p.setScreenshotToClipboard(true); },
         "screenshotToClipboard",
         true,
         {}},
        {"reverse", [](Preferences& p) { p.setReverse(true); }, "reverse", true, {}},
        {"preciseSliding", [](Preferences& p) { p.setPreciseSliding(true); }, "preciseSliding", true, {}},
        {"freezeCursor", [](Preferences& p) { p.setFreezeCursor(false); }, "freezeCursor", false, {}},
        {"showHUD", [](Preferences& p) { p.setShowHUD(false); }, "showHUD", false, {}},
        {"edgeGlow", [](Preferences& p) { p.setEdgeGlow(false); }, "showEdgeGlow", false, {}},
        {"edgeWidth", [](Preferences& p) { p.setEdgeWidth(0.08); }, "edgeWidth", 0.08, {}},
        {"sensitivity", [](Preferences& p) { p.setSensitivity(-3.0); }, "sensitivity", -3.0, {}},
        {"activeArea", [](Preferences& p) { p.setActiveArea(ActiveArea::half); }, "activeArea", "half", {}},
        {"requiredModifier",
         [](Preferences& p) { p.setRequiredModifier(RequiredModifier::option); },
         "requiredModifier",
         "option",
         {}},
        {"haptics", [](Preferences& p) { p.setHaptics(HapticStrength::off); }, "haptics", "off", {}},
        {"appearance",
         [](Preferences& p) { p.setAppearance(AppearanceMode::dark); },
         "appearance",
         "dark",
         {"applyAppearance dark"}},
        {"appearance unchanged",
         [](Preferences& p) { p.setAppearance(AppearanceMode::system); },
         "appearance",
         "system",
         {"applyAppearance system"}},
        {"hasOnboarded", [](Preferences& p) { p.setHasOnboarded(true); }, "hasOnboarded", true, {}},
        {"keepKeyboardLightOn on",
         [](Preferences& p) { p.setKeepKeyboardLightOn(true); },
         "keepKeyboardLightOn",
         true,
         {"keepKeyboardLightOn true"}},
        {"keepKeyboardLightOn off",
         [](Preferences& p) { p.setKeepKeyboardLightOn(false); },
         "keepKeyboardLightOn",
         false,
         {"keepKeyboardLightOn false"}},
        {"eyeBreaks on",
         [](Preferences& p) { p.setEyeBreaks(true); },
         "eyeBreaks",
         true,
         {"restartEyeBreaks"}},
        {"eyeBreaks off",
         [](Preferences& p) { p.setEyeBreaks(false); },
         "eyeBreaks",
         false,
         {"restartEyeBreaks"}},
        {"eyeBreakMinutes",
         [](Preferences& p) { p.setEyeBreakMinutes(45); },
         "eyeBreakMinutes",
         45,
         {"restartEyeBreaks"}},
        {"eyeBreakMinutes zero is not clamped",
         [](Preferences& p) { p.setEyeBreakMinutes(0); },
         "eyeBreakMinutes",
         0,
         {"restartEyeBreaks"}},
        {"eyeBreakSeconds", [](Preferences& p) { p.setEyeBreakSeconds(2); }, "eyeBreakSeconds", 2, {}},
        {"shareUsage on",
         [](Preferences& p) { p.setShareUsage(true); },
         "shareUsage",
         true,
         {"sendUsageIfDue"}},
        {"shareUsage off", [](Preferences& p) { p.setShareUsage(false); }, "shareUsage", false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        c.set(*f.prefs);
        // Every setter begins with the signal and its single write; the case's effects are
        // appended after them.
        Log expected{"willChange", std::string("write ") + c.key};
        expected.insert(expected.end(), c.effects.begin(), c.effects.end());
        EXPECT_EQ(f.log, expected);
        // The stored value must match in type too, such as bytes for the map and text for enums.
        EXPECT_EQ(f.store.inner.stored().at(c.key), c.written);

        // The next start reads back what was written (the break lengths through their clamps).
        Fixture again(f.store.inner.stored());
        // The break lengths are skipped because loading clamps them: the stored 0 minutes reloads
        // as 1 and 2 seconds as 5, so the reloaded text would differ.
        if (std::string(c.key) != "eyeBreakMinutes" && std::string(c.key) != "eyeBreakSeconds") {
            EXPECT_EQ(describe(*again.prefs), describe(*f.prefs));
        }
    }
}

// willChange fires before the new value is kept or written, so a handler reads the old value from
// the getter and the old state of the store.
TEST(Preferences, ObserversSeeTheOldValueWhenTheSignalFires) {
    Fixture f;
    std::vector<std::int64_t> seen;
    std::vector<bool> stored;
    // Runs after the fixture's own handler, reading the getter and whether the key is stored at
    // that moment.
    f.prefs->willChange.connect([&] {
        seen.push_back(f.prefs->eyeBreakMinutes());
        stored.push_back(f.store.hasValue("eyeBreakMinutes"));
    });
    f.prefs->setEyeBreakMinutes(0);
    EXPECT_EQ(f.prefs->eyeBreakMinutes(), 0);
    f.prefs->setEyeBreakMinutes(0);
    // First call: old value 20, the registered default, with no stored key; second call: old value
    // 0, now stored.
    EXPECT_EQ(seen, (std::vector<std::int64_t>{20, 0}));
    EXPECT_EQ(stored, (std::vector<bool>{false, true}));
    // Setting the same value again still signals and writes; there is no equality check.
    EXPECT_EQ(std::count(f.log.begin(), f.log.end(), "write eyeBreakMinutes"), 2)
        << "an unchanged value is written too";

    Fixture next(f.store.inner.stored());
    // The 0 kept in memory reloads as 1 through the minutes clamp.
    EXPECT_EQ(next.prefs->eyeBreakMinutes(), 1) << "clamped when loaded, not when set";
}

// Sets all twenty settings away from their defaults, then resets: exactly nine go back, each with
// its own signal and write, and the other eleven keep the user's choice.
TEST(Preferences, ResetGesturesRestoresTheFeelAndMapThroughNineChanges) {
    Fixture f;
    Preferences& p = *f.prefs;
    p.setEnabled(false);
    p.setMap(GestureMap::Preset(GestureMap::Preset::windows).map());
    p.setScreenshotToClipboard(true);
    p.setReverse(true);
    p.setPreciseSliding(true);
    p.setFreezeCursor(false);
    p.setShowHUD(false);
    p.setEdgeGlow(false);
    p.setEdgeWidth(0.12);
    p.setSensitivity(2.5);
    p.setActiveArea(ActiveArea::quarter);
    p.setRequiredModifier(RequiredModifier::fn);
    p.setHaptics(HapticStrength::strong);
    p.setAppearance(AppearanceMode::dark);
    p.setHasOnboarded(true);
    p.setKeepKeyboardLightOn(true);
    p.setEyeBreaks(true);
    p.setEyeBreakMinutes(45);
    p.setEyeBreakSeconds(90);
    p.setShareUsage(false);
    // Clearing drops the setters' traffic and effects, so only the reset's own entries are
    // compared.
    f.log.clear();

    p.resetGestures();
    // Order: map first, then reverse, preciseSliding, freezeCursor, edgeWidth, sensitivity,
    // activeArea, requiredModifier and haptics; no effect entry appears, and showHUD and edgeGlow
    // are not touched.
    EXPECT_EQ(f.log,
              (Log{"willChange", "write gestureMap", "willChange", "write reverse", "willChange",
                   "write preciseSliding", "willChange", "write freezeCursor", "willChange",
                   "write edgeWidth", "willChange", "write sensitivity", "willChange", "write activeArea",
                   "willChange", "write requiredModifier", "willChange", "write haptics"}));
    EXPECT_EQ(p.map(), GestureMap());
    // The reset map is written as well as kept in memory.
    EXPECT_EQ(storedMap(f.store), GestureMap());
    EXPECT_FALSE(p.reverse());
    EXPECT_FALSE(p.preciseSliding());
    EXPECT_TRUE(p.freezeCursor());
    EXPECT_EQ(p.edgeWidth(), 0.05);
    EXPECT_EQ(p.sensitivity(), 1.0);
    EXPECT_EQ(p.activeArea(), ActiveArea::whole);
    EXPECT_EQ(p.requiredModifier(), RequiredModifier::none);
    EXPECT_EQ(p.haptics(), HapticStrength::medium);
    // The other eleven stay as the user chose.
    EXPECT_FALSE(p.enabled());
    EXPECT_TRUE(p.screenshotToClipboard());
    EXPECT_FALSE(p.showHUD());
    EXPECT_FALSE(p.edgeGlow());
    EXPECT_EQ(p.appearance(), AppearanceMode::dark);
    EXPECT_TRUE(p.hasOnboarded());
    EXPECT_TRUE(p.keepKeyboardLightOn());
    EXPECT_TRUE(p.eyeBreaks());
    EXPECT_EQ(p.eyeBreakMinutes(), 45);
    EXPECT_EQ(p.eyeBreakSeconds(), 90);
    EXPECT_FALSE(p.shareUsage());
}

// A stored map is used as it is when it decodes, whether as data or as text holding the JSON, and
// is left as stored. Otherwise the default map is used and written over it as data.
TEST(Preferences, StoredMapIsReadOrRebuiltAndWrittenBack) {
    struct Case {
        const char* name;
        DefaultsValue stored;
        bool rebuilt;
        GestureMap expected;
    };
    // A JSON object naming only "right" decodes to the default map with that one side changed, so
    // keys it leaves out keep their defaults.
    GestureMap leftOff;
    leftOff.right = SlideTarget::brightness;
    GestureMap noDoubleTaps;
    // An empty doubleTap object decodes to an empty table, not to the default corners.
    noDoubleTaps.doubleTap.clear();
    const Case cases[] = {
        {"data", bytes(R"({"right":"brightness"})"), false, leftOff},
        {"text holding the JSON", R"({"doubleTap":{}})", false, noDoubleTaps},
        {"an array", bytes("[1,2]"), true, GestureMap()},
        {"not JSON", bytes("gestures!"), true, GestureMap()},
        {"a JSON string", bytes("\"map\""), true, GestureMap()},
        {"a number", 7, true, GestureMap()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f({{"gestureMap", c.stored}});
        EXPECT_EQ(f.prefs->map(), c.expected);
        // Rebuilt maps replace the unreadable value in data form, whatever type it had.
        if (c.rebuilt) {
            EXPECT_TRUE(f.store.inner.stored().at("gestureMap").holds<DefaultsData>());
            EXPECT_EQ(storedMap(f.store), c.expected) << "rebuilt map overwrites the unreadable one";
        } else {
            // A readable map stored as text stays text; it is not converted to data.
            EXPECT_EQ(f.store.inner.stored().at("gestureMap"), c.stored) << "a readable map is not rewritten";
        }
    }
}

// With no gestureMap stored, the map is built from earlier keys, written back at once, and the
// earlier keys are only read: the store ends with exactly one more entry.
TEST(Preferences, RebuildsTheMapFromEarlierKeys) {
    struct Case {
        const char* name;
        DefaultsDictionary legacy;
        std::function<void(GestureMap&)> change;
    };
    using D = DefaultsDictionary;
    // No change: the case expects the plain default map.
    auto none = [](GestureMap&) {};
    // From the cases: without swap, volumeEdge false turns the right side off and keyboardEdge
    // false the top. With swapSides the right side takes brightness and the left volume, and
    // brightnessEdge false turns the right off. swapSides goes through the boolean reader ("yes"
    // is on), but the edge flags count only real booleans, so "no" and 0 leave them on. Corner
    // tables map names to actions: "none" empties a corner, unknown names or actions are ignored,
    // and a table holding any non-text value is dropped whole without stopping the other.
    const Case cases[] = {
        {"nothing stored", {}, none},
        {"swap with volume absent and brightness off",
         {{"swapSides", true}, {"brightnessEdge", false}},
         [](GestureMap& m) {
             m.right = SlideTarget::off;
             m.left = SlideTarget::volume;
         }},
        {"swap with both on",
         {{"swapSides", true}},
         [](GestureMap& m) {
             m.right = SlideTarget::brightness;
             m.left = SlideTarget::volume;
         }},
        {"swap stored as text reads through the boolean reader",
         {{"swapSides", "yes"}},
         [](GestureMap& m) {
             m.right = SlideTarget::brightness;
             m.left = SlideTarget::volume;
         }},
        {"volume off without swap",
         {{"volumeEdge", false}},
         [](GestureMap& m) { m.right = SlideTarget::off; }},
        {"a flag that is no boolean counts as on", {{"volumeEdge", "no"}, {"keyboardEdge", 0}}, none},
        {"keyboard off", {{"keyboardEdge", false}}, [](GestureMap& m) { m.top = SlideTarget::off; }},
        {"media strip off",
         {{"mediaStrip", false}},
         [](GestureMap& m) { m.swipeLeft = m.swipeRight = m.bottomDoubleTap = GestureAction(); }},
        {"corners off empties only the named corners",
         {{"cornersEnabled", false}, {"cornerActions", D{{"topLeft", "mute"}}}},
         [](GestureMap& m) { m.doubleTap["topLeft"] = GestureAction(); }},
        {"corners off without tables keeps the defaults", {{"cornersEnabled", false}}, none},
        {"entries naming no corner or no action change nothing",
         {{"cornerActions", D{{"middle", "mute"}, {"topLeft", "explode"}}}},
         none},
        {"a table with a non-text value is skipped whole",
         {{"cornerActions", D{{"bottomLeft", "lockScreen"}, {"topRight", 5}}}},
         none},
        {"a table that is no dictionary is skipped", {{"cornerActions", "mute"}}, none},
        {"both tables",
         {{"cornerActions", D{{"bottomLeft", "lockScreen"}, {"topRight", "none"}}},
          {"cornerTripleActions", D{{"bottomRight", "maximize"}}}},
         [](GestureMap& m) {
             m.doubleTap["bottomLeft"] = GestureAction(ActionKind::lockScreen);
             m.doubleTap["topRight"] = GestureAction();
             m.tripleTap["bottomRight"] = GestureAction(ActionKind::maximize);
         }},
        {"a bad first table does not stop the second",
         {{"cornerActions", D{{"topLeft", true}}}, {"cornerTripleActions", D{{"topLeft", "spotlight"}}}},
         [](GestureMap& m) { m.tripleTap["topLeft"] = GestureAction(ActionKind::spotlight); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Expected map is the default with the case's change applied.
        GestureMap expected;
        c.change(expected);
        Fixture f(c.legacy);
        EXPECT_EQ(f.prefs->map(), expected);
        EXPECT_EQ(storedMap(f.store), expected) << "written back at once";
        // Each earlier key keeps its exact stored value.
        for (const auto& [key, value] : c.legacy)
            EXPECT_EQ(f.store.inner.object(key), value) << key << " is only read";
        // Only gestureMap is added; nothing is removed.
        EXPECT_EQ(f.store.inner.stored().size(), c.legacy.size() + 1);
    }
}

// The edge configuration is derived from the map: slide edges not off, bottom swipe and tap,
// three-finger tap, swipe-in edges, and corners with any action or with a triple-tap action. The
// feel settings are copied into it unchanged.
TEST(Preferences, EdgeConfigFollowsTheMapAndTheFeelSettings) {
    using P = GestureMap::Preset;
    struct Case {
        const char* name;
        GestureMap map;
        EnumSet<SlideEdge> slideEdges;
        bool bottomSwipe, bottomTap, threeFingerTap;
        EnumSet<PadEdge> swipeIn;
        EnumSet<Corner> activeCorners, tripleCorners;
    };
    // The sliders preset has no corners, so a single triple tap at bottomLeft makes that corner
    // both active and triple.
    GestureMap tripleOnly = P(P::sliders).map();
    tripleOnly.setCorner(GestureAction(ActionKind::mute), Corner::bottomLeft, true);
    // One bottom swipe remains after swipeLeft is cleared, so bottomSwipe stays true; the top
    // swipe-in counts, the emptied left one does not, and a doubleTap entry under a name that is
    // no corner ("middle") changes no corner set.
    GestureMap swipeIns;
    swipeIns.setSwipeIn(GestureAction(), PadEdge::left);
    swipeIns.setSwipeIn(GestureAction(ActionKind::spotlight), PadEdge::top);
    swipeIns.swipeLeft = GestureAction();
    swipeIns.threeFingerTap = GestureAction(ActionKind::middleClick);
    swipeIns.setSlide(SlideTarget::off, SlideEdge::left);
    swipeIns.setCorner(GestureAction(), Corner::topLeft, false);
    swipeIns.doubleTap.emplace("middle", GestureAction(ActionKind::mute));

    using S = SlideEdge;
    using C = Corner;
    const Case cases[] = {
        {"default map",
         GestureMap(),
         {S::left, S::right, S::top},
         true,
         true,
         false,
         {},
         {C::topLeft, C::topRight},
         {C::topRight}},
        {"standard preset",
         P(P::standard).map(),
         {S::left, S::right, S::top},
         true,
         true,
         false,
         {},
         {C::topLeft, C::topRight},
         {C::topRight}},
        {"media preset",
         P(P::media).map(),
         {S::left, S::right, S::top},
         true,
         true,
         false,
         {},
         EnumSet<Corner>::all(),
         {C::topRight}},
        {"windows preset",
         P(P::windows).map(),
         {S::left, S::right, S::top},
         true,
         true,
         false,
         {},
         EnumSet<Corner>::all(),
         {C::topLeft, C::topRight}},
        {"sliders preset", P(P::sliders).map(), {S::left, S::right, S::top}, false, false, false, {}, {}, {}},
        {"only a triple tap",
         tripleOnly,
         {S::left, S::right, S::top},
         false,
         false,
         false,
         {},
         {C::bottomLeft},
         {C::bottomLeft}},
        {"swipe-ins, one swipe, slide off",
         swipeIns,
         {S::right, S::top},
         true,
         true,
         true,
         {PadEdge::top},
         {C::topRight},
         {C::topRight}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        // setMap goes through the same setter path as any setting, so edgeConfig reads what was
        // just set.
        f.prefs->setMap(c.map);
        EdgeConfig e = f.prefs->edgeConfig();
        EXPECT_EQ(e.slideEdges, c.slideEdges);
        EXPECT_EQ(e.bottomSwipe, c.bottomSwipe);
        EXPECT_EQ(e.bottomTap, c.bottomTap);
        EXPECT_EQ(e.threeFingerTap, c.threeFingerTap);
        EXPECT_EQ(e.swipeIn, c.swipeIn);
        EXPECT_EQ(e.activeCorners, c.activeCorners);
        EXPECT_EQ(e.tripleCorners, c.tripleCorners);
    }

    // Out-of-range feel values pass straight into the configuration as floats, with no clamping.
    Fixture f;
    f.prefs->setEnabled(false);
    f.prefs->setEdgeWidth(2.5);
    f.prefs->setSensitivity(-1.25);
    f.prefs->setReverse(true);
    f.prefs->setActiveArea(ActiveArea::threeQuarters);
    f.prefs->setRequiredModifier(RequiredModifier::option);
    EdgeConfig e = f.prefs->edgeConfig();
    EXPECT_FALSE(e.enabled);
    EXPECT_EQ(e.edgeWidth, 2.5f) << "not clamped";
    EXPECT_EQ(e.sensitivity, -1.25f);
    EXPECT_TRUE(e.reverse);
    EXPECT_EQ(e.activeArea, ActiveArea::threeQuarters);
    EXPECT_EQ(e.requiredModifier, RequiredModifier::option);
}

// Three modes with system first, labelled by capitalised names; fromRaw matches lowercase exactly.
// apply() goes through whatever effects are installed globally, and does nothing with none
// installed, so only the light call is recorded.
TEST(AppearanceMode, CasesLabelsAndApplyThroughTheInstalledEffects) {
    ASSERT_EQ(AppearanceMode::allCases().size(), 3u);
    EXPECT_EQ(AppearanceMode::allCases()[0], AppearanceMode::system);
    EXPECT_EQ(AppearanceMode(AppearanceMode::system).label(), "System");
    EXPECT_EQ(AppearanceMode(AppearanceMode::light).label(), "Light");
    EXPECT_EQ(AppearanceMode(AppearanceMode::dark).label(), "Dark");
    EXPECT_EQ(AppearanceMode::fromRaw("light"), AppearanceMode::light);
    EXPECT_FALSE(AppearanceMode::fromRaw("Light"));

    AppearanceMode(AppearanceMode::dark).apply(); // nothing installed: does nothing
    Log log;
    RecordingEffects effects(log);
    PreferencesEffects::install(&effects);
    AppearanceMode(AppearanceMode::light).apply();
    // Uninstalled before the local effects go out of scope, so later tests do not reach an object
    // that no longer exists.
    PreferencesEffects::install(nullptr);
    AppearanceMode(AppearanceMode::dark).apply();
    EXPECT_EQ(log, Log{"applyAppearance light"});
}

// setStandard must run before the first shared() call: the instance reads that store
// (eyeBreakSeconds 300) and writes its rebuilt map there. Effects installed after the instance was
// made still receive setter effects, and both globals are reset to null at the end.
TEST(Preferences, SharedInstanceUsesTheInstalledStoreAndLateInstalledEffects) {
    MemoryDefaultsStore store({{"eyeBreakSeconds", 300}});
    DefaultsStore::setStandard(&store);
    Preferences& shared = Preferences::shared();
    // The same instance comes back from every call.
    EXPECT_EQ(&shared, &Preferences::shared());
    EXPECT_EQ(shared.eyeBreakSeconds(), 300);
    EXPECT_TRUE(store.hasValue("gestureMap"));

    Log log;
    RecordingEffects effects(log);
    PreferencesEffects::install(&effects);
    shared.setKeepKeyboardLightOn(true);
    PreferencesEffects::install(nullptr);
    EXPECT_EQ(log, Log{"keepKeyboardLightOn true"});
    EXPECT_EQ(store.object("keepKeyboardLightOn"), DefaultsValue(true));
    DefaultsStore::setStandard(nullptr);
}

// Loading values that have effects (dark appearance, keyboard light, eye breaks) must run none of
// them; the only thing in the log is the write of a rebuilt map when none is stored.
TEST(Preferences, LoadingRunsNoSideEffectAndWritesOnlyARebuiltMap) {
    for (bool storedMap : {false, true}) {
        SCOPED_TRACE(storedMap ? "map stored" : "no map stored");
        Log log;
        RecordingEffects effects(log);
        DefaultsDictionary stored{{"appearance", "dark"}, {"keepKeyboardLightOn", true}, {"eyeBreaks", true}};
        // The default map's encoding as data decodes, so it is kept and not rewritten.
        if (storedMap) stored.emplace("gestureMap", bytes(GestureMap().encoded()));
        LoggingStore store(log, stored);
        Preferences p(store, effects);
        EXPECT_EQ(p.appearance(), AppearanceMode::dark);
        EXPECT_TRUE(p.keepKeyboardLightOn());
        EXPECT_EQ(log, storedMap ? Log{} : Log{"write gestureMap"});
    }
}
