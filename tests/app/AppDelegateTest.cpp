// SPDX-License-Identifier: GPL-3.0-or-later
// The launch sequence, reopen and quit handling, with every step recorded on virtual time.

#include "app/launch/AppDelegate.h"
#include "app/CommandLine.h"
#include "core/VirtualScheduler.h"
#include "model/Preferences.h"
#include "model/PreferencesEffects.h"
#include "platform/MemoryDefaultsStore.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace sorrelwick;

namespace {

using Steps = std::vector<std::string>;

struct RecordingActions final : LaunchActions {
    Steps steps;
    void makeAccessory() override { steps.push_back("accessory"); }
    void showTrayItem() override { steps.push_back("tray"); }
    void runGlowTest() override { steps.push_back("glow test"); }
    void beginTestBreak(std::int64_t s) override { steps.push_back("break " + std::to_string(s)); }
    void closeOtherCopies() override { steps.push_back("close other copies"); }
    void startOrchestrator() override { steps.push_back("orchestrator"); }
    void startEyeBreaks() override { steps.push_back("eye breaks"); }
    void startUsageCount() override { steps.push_back("usage count"); }
    void keepKeyboardLightOn(bool on) override {
        steps.push_back(on ? "light kept on" : "light handed back");
    }
    void writeSnapshots(const std::string& d) override { steps.push_back("snapshots " + d); }
    void showSettings() override { steps.push_back("settings"); }
    void showOnboarding() override { steps.push_back("welcome"); }
    void unfreezePointer() override { steps.push_back("unfreeze"); }
    void stopTouchSource() override { steps.push_back("stop touch"); }
    void terminate() override { steps.push_back("terminate"); }
};

// The appearance goes through the installed effects, as it does in the app.
struct RecordingEffects final : PreferencesEffects {
    Steps& steps;
    explicit RecordingEffects(Steps& s) : steps(s) {}
    void applyAppearance(AppearanceMode m) override {
        steps.push_back("appearance " + std::string(m.rawValue()));
    }
    void keepKeyboardLightOn(bool) override {}
    void restartEyeBreaks() override {}
    void sendUsageIfDue() override {}
};

class Launch : public ::testing::Test {
protected:
    AppDelegate delegate(std::vector<std::string_view> args) {
        return AppDelegate(LaunchOptions::parse(args), actions, prefs, scheduler);
    }

    MemoryDefaultsStore store;
    NoPreferencesEffects quiet;
    Preferences prefs{store, quiet};
    RecordingActions actions;
    RecordingEffects effects{actions.steps};
    Shared<PreferencesEffects>::Scope effectsInstalled{effects};
    VirtualScheduler scheduler;
};

struct Case {
    const char* name;
    std::vector<std::string_view> args;
    bool onboarded;
    bool keepLight;
    Steps atLaunch; // during the delegate call
    Steps nextTurn; // what the main queue runs afterwards
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

class LaunchOrder : public Launch, public ::testing::WithParamInterface<Case> {};

const Case cases[] = {
    {"FirstLaunch",
     {},
     false,
     false,
     {"accessory", "appearance system", "tray", "close other copies", "orchestrator", "eye breaks",
      "usage count"},
     {"welcome"}},
    {"Welcomed",
     {},
     true,
     false,
     {"accessory", "appearance system", "tray", "close other copies", "orchestrator", "eye breaks",
      "usage count"},
     {}},
    {"KeyboardLightKeptOnAfterTheServices",
     {},
     true,
     true,
     {"accessory", "appearance system", "tray", "close other copies", "orchestrator", "eye breaks",
      "usage count", "light kept on"},
     {}},
    {"GlowTestEndsTheSequence",
     {"--glow-test"},
     false,
     true,
     {"accessory", "appearance system", "glow test"},
     {}},
    {"GlowTestWinsOverEyeBreakTest",
     {"--eyebreak-test", "--glow-test"},
     false,
     false,
     {"accessory", "appearance system", "glow test"},
     {}},
    {"EyeBreakTestStartsOnlyTheBreak",
     {"--eyebreak-test"},
     false,
     true,
     {"accessory", "appearance system", "break 6"},
     {}},
    {"SnapshotWithoutFolderStartsOnlyTheOrchestratorThenWelcomes",
     {"--snapshot"},
     false,
     true,
     {"accessory", "appearance system", "tray", "orchestrator", "light kept on"},
     {"welcome"}},
    {"SnapshotIntoFolderEndsBeforeTheWelcome",
     {"--snapshot", "/tmp/shots"},
     false,
     false,
     {"accessory", "appearance system", "orchestrator", "snapshots /tmp/shots"},
     {}},
    {"SnapshotFolderAnywhereOnTheLine",
     {"-style", "Fusion", "--snapshot", "out"},
     true,
     false,
     {"accessory", "appearance system", "orchestrator", "snapshots out"},
     {}},
    // Unknown arguments never get here (the program refuses them); the toolkit's own options
    // take nothing away from the sequence.
    {"ToolkitOptionsChangeNothing",
     {"-platform", "xcb", "--style=Fusion", "-reverse", "--display", ":0"},
     true,
     false,
     {"accessory", "appearance system", "tray", "close other copies", "orchestrator", "eye breaks",
      "usage count"},
     {}},
};

} // namespace

TEST_P(LaunchOrder, StartsInOrderAndWelcomesOnTheNextTurn) {
    const Case& c = GetParam();
    prefs.setHasOnboarded(c.onboarded);
    prefs.setKeepKeyboardLightOn(c.keepLight);
    AppDelegate d = delegate(c.args);
    d.applicationDidFinishLaunching();
    EXPECT_EQ(actions.steps, c.atLaunch);
    actions.steps.clear();
    scheduler.advance(0);
    EXPECT_EQ(actions.steps, c.nextTurn);
    actions.steps.clear();
    scheduler.advance(3600);
    // Only the test break ends the program by itself.
    if (c.atLaunch.back() == "break 6")
        EXPECT_EQ(actions.steps, Steps{"terminate"});
    else
        EXPECT_TRUE(actions.steps.empty()) << actions.steps.front();
}

INSTANTIATE_TEST_SUITE_P(Flags, LaunchOrder, ::testing::ValuesIn(cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Launch, TheSavedAppearanceIsAppliedSecond) {
    prefs.setAppearance(AppearanceMode::dark);
    delegate({}).applicationDidFinishLaunching();
    ASSERT_GE(actions.steps.size(), 2u);
    EXPECT_EQ(actions.steps[1], "appearance dark");
}

TEST_F(Launch, TheEyeBreakTestQuitsEightSecondsAfterLaunch) {
    AppDelegate d = delegate({"--eyebreak-test"});
    d.applicationDidFinishLaunching();
    actions.steps.clear();
    scheduler.advance(7.99);
    EXPECT_TRUE(actions.steps.empty());
    scheduler.advance(0.01);
    EXPECT_EQ(actions.steps, Steps{"terminate"});
}

TEST_F(Launch, OpeningAgainShowsTheSettingsAndAnswersFalse) {
    AppDelegate d = delegate({});
    EXPECT_FALSE(d.applicationShouldHandleReopen());
    EXPECT_EQ(actions.steps, Steps{"settings"});
}

TEST_F(Launch, QuitReattachesThePointerStopsTheTouchesAndHandsTheLightBackOnce) {
    prefs.setKeepKeyboardLightOn(true);
    AppDelegate d = delegate({});
    d.applicationWillTerminate();
    // Signals, the session's end and the event loop's end may all arrive.
    d.applicationWillTerminate();
    EXPECT_EQ(actions.steps, (Steps{"unfreeze", "stop touch", "light handed back"}));
}

TEST_F(Launch, QuitLeavesTheLightAloneWhenItWasNotKeptOn) {
    AppDelegate d = delegate({});
    d.applicationWillTerminate();
    EXPECT_EQ(actions.steps, (Steps{"unfreeze", "stop touch"}));
}

TEST(LaunchOptions, SelfTestAndProbeAreWholeArguments) {
    auto both = LaunchOptions::parse({"--probe", "--selftest"});
    EXPECT_TRUE(both.selfTest);
    EXPECT_TRUE(both.probe);
    auto partial = LaunchOptions::parse({"--selftests", "x--probe", "--snapshot=dir"});
    EXPECT_FALSE(partial.selfTest);
    EXPECT_FALSE(partial.probe);
    EXPECT_FALSE(partial.snapshot);
    EXPECT_EQ(partial.unrecognized, "--selftests");
    auto last = LaunchOptions::parse({"--glow-test", "--snapshot"});
    EXPECT_TRUE(last.snapshot);
    EXPECT_FALSE(last.snapshotDirectory);
    EXPECT_TRUE(last.leavesOtherCopiesAlone());
    EXPECT_FALSE(LaunchOptions::parse({}).leavesOtherCopiesAlone());

    EXPECT_TRUE(LaunchOptions::parse({"--help"}).help);
    EXPECT_TRUE(LaunchOptions::parse({"x", "-h"}).help);
    EXPECT_TRUE(LaunchOptions::parse({"--version"}).version);
    auto near = LaunchOptions::parse({"--helps", "-help", "--version=1", "-v"});
    EXPECT_FALSE(near.help || near.version);
}

TEST(LaunchOptions, AnythingButOurFlagsAndTheToolkitsOptionsIsRefused) {
    struct Case {
        std::vector<std::string_view> args;
        std::optional<std::string> refused;
    };
    const Case cases[] = {
        {{}, std::nullopt},
        {{"--bogus"}, "--bogus"},
        {{"-v"}, "-v"},
        {{"--version=1"}, "--version=1"},
        {{"--probe", "stray"}, "stray"},
        {{"--glow-test", "-psn_0_1", "--later"}, "-psn_0_1"},
        {{"-"}, "-"},
        {{"--snapshot=dir"}, "--snapshot=dir"},
        {{"--help", "--bogus"}, "--bogus"},
        {{"--help", "-h"}, std::nullopt},
        // The folder after --snapshot is its own, whatever it looks like.
        {{"--snapshot", "--bogus"}, std::nullopt},
        {{"--snapshot", "shots", "more"}, "more"},
        {{"--snapshot"}, std::nullopt},
        // The toolkit's options and their values, with one dash or two.
        {{"-platform", "offscreen", "--style", "Fusion", "-stylesheet=a.qss", "--reverse"}, std::nullopt},
        {{"-display", ":1", "--name", "pad", "-qwindowtitle", "Sorrelwick", "-nograb"}, std::nullopt},
        {{"-style=Fusion", "--qmljsdebugger=port:1234", "-widgetcount"}, std::nullopt},
        {{"-reverse", "stray"}, "stray"},
        {{"-style="}, std::nullopt},
        {{"-stylex"}, "-stylex"},
        {{"---style", "Fusion"}, "---style"},
        {{"-platform"}, std::nullopt},
    };
    for (const Case& c : cases) {
        std::string line;
        for (auto a : c.args)
            line += std::string(a) + " ";
        SCOPED_TRACE(line);
        EXPECT_EQ(LaunchOptions::parse(c.args).unrecognized, c.refused);
    }
    EXPECT_TRUE(LaunchOptions::parse({"--snapshot", "--probe"}).probe) << "flags still match anywhere";
}

TEST(LaunchOptions, ARefusalNamesTheArgumentTheGnuWay) {
    EXPECT_EQ(CommandLine::refusal("--bogus"),
              "sorrelwick: unrecognized option '--bogus'\nTry 'sorrelwick --help'.\n");
    EXPECT_EQ(CommandLine::refusal("-v"), "sorrelwick: unrecognized option '-v'\nTry 'sorrelwick --help'.\n");
    EXPECT_EQ(CommandLine::refusal("words"), "sorrelwick: extra operand 'words'\nTry 'sorrelwick --help'.\n");
    EXPECT_EQ(CommandLine::usageError, 2);
}

TEST(LaunchOptions, WaylandSessionsRunOnXWaylandUnlessTheUserChoseAPlatform) {
    EXPECT_TRUE(LaunchOptions::prefersXcb("wayland-0", ":0", nullptr));
    EXPECT_FALSE(LaunchOptions::prefersXcb("wayland-0", ":0", "wayland"));
    EXPECT_FALSE(LaunchOptions::prefersXcb("wayland-0", ":0", "")) << "set, even if empty, is the user's";
    EXPECT_FALSE(LaunchOptions::prefersXcb("wayland-0", nullptr, nullptr)) << "no XWayland to run on";
    EXPECT_FALSE(LaunchOptions::prefersXcb("wayland-0", "", nullptr));
    EXPECT_FALSE(LaunchOptions::prefersXcb(nullptr, ":0", nullptr)) << "plain X11 needs nothing";
    EXPECT_FALSE(LaunchOptions::prefersXcb("", ":0", nullptr));
}
