// SPDX-License-Identifier: GPL-3.0-or-later
#include "actions/SystemActions.h"
#include "actions/MediaKeys.h"
#include "core/VirtualScheduler.h"
#include "platform/fake/FakeBackgroundQueue.h"
#include "platform/fake/FakeEventPoster.h"
#include "platform/fake/FakeProcessLauncher.h"
#include "platform/fake/FakeScriptRunner.h"
#include "platform/fake/FakeWindowAccess.h"
#include "platform/fake/FakeWorkspace.h"

#include <gtest/gtest.h>

namespace sorrelwick {
namespace {

using Key = FakeEventPoster::Key;
using RecordedKey = FakeEventPoster::RecordedKey;
using Mouse = FakeEventPoster::Mouse;
using Launch = FakeProcessLauncher::Launch;
using Events = std::vector<FakeEventPoster::Event>;

// Wires one SystemActions to fakes of each platform service plus a virtual clock. The fakes are
// declared before actions because members are initialised in declaration order and actions is
// built from them.
class SystemActionsTest : public ::testing::Test {
protected:
    FakeEventPoster events;
    FakeProcessLauncher processes;
    FakeWorkspace workspace;
    FakeWindowAccess windows;
    FakeScriptRunner scripts;
    FakeBackgroundQueue background;
    VirtualScheduler scheduler;
    SystemActions actions{{events, processes, workspace, windows, scripts, background, scheduler}};
};

// press posts a key down and then a key up with identical flags. The flags pass through unchanged,
// including zero and bits outside the four modifiers: 0x1E0000 | 0x800000 is posted as 0x9E0000.
TEST_F(SystemActionsTest, PressPostsDownThenUpWithTheFlagsAsGiven) {
    actions.press(KeyCombo(6, 0x120000, "Redo"));
    actions.press(KeyCombo(123, 0, "Back")); // flags 0: no modifier at all
    actions.press(7, 0x1E0000 | 0x800000);   // bits outside the four modifiers pass unchanged
    EXPECT_EQ(events.posted, (Events{Key{6, true, 0x120000}, Key{6, false, 0x120000}, Key{123, true, 0},
                                     Key{123, false, 0}, Key{7, true, 0x9E0000}, Key{7, false, 0x9E0000}}));
}

// pressRecorded posts the RecordedKey kind of event instead of Key. It keeps the same down-then-up
// order and the combo's flags.
TEST_F(SystemActionsTest, ARecordedCombinationIsPostedAsRecordedKeys) {
    actions.pressRecorded(KeyCombo(124, 0x40000, "⌃→"));
    actions.pressRecorded(KeyCombo(49, 0x100000, "⌘Space"));
    actions.pressRecorded(KeyCombo(0, 0, "A"));
    EXPECT_EQ(events.posted, (Events{RecordedKey{124, true, 0x40000}, RecordedKey{124, false, 0x40000},
                                     RecordedKey{49, true, 0x100000}, RecordedKey{49, false, 0x100000},
                                     RecordedKey{0, true, 0}, RecordedKey{0, false, 0}}));
}

// For each kind and destination: the keys posted at once, and those posted only after the delay.
struct ScreenshotCase {
    SystemActions::ScreenshotKind kind;
    bool toClipboard;
    Events immediately;
    Events afterDelay;
    friend void PrintTo(const ScreenshotCase& c, std::ostream* os) {
        *os << "kind " << static_cast<int>(c.kind) << (c.toClipboard ? " to clipboard" : " to file");
    }
};

class ScreenshotTest : public SystemActionsTest, public ::testing::WithParamInterface<ScreenshotCase> {};

// Steps the virtual clock to pin the delay. After 0.299 s only the immediate keys are posted. At
// exactly 0.3 s, Space follows for the window kind. Ten more seconds add nothing, so the delayed
// press happens only once.
TEST_P(ScreenshotTest, PressesTheSystemCombinationAndForAWindowSpaceLater) {
    const auto& c = GetParam();
    actions.screenshot(c.kind, c.toClipboard);
    scheduler.runPending();
    EXPECT_EQ(events.posted, c.immediately);
    scheduler.advance(0.299);
    EXPECT_EQ(events.posted, c.immediately) << "the Space press came early";
    scheduler.advance(0.001);
    Events all = c.immediately;
    all.insert(all.end(), c.afterDelay.begin(), c.afterDelay.end());
    EXPECT_EQ(events.posted, all);
    scheduler.advance(10);
    EXPECT_EQ(events.posted, all);
}

using SK = SystemActions::ScreenshotKind;
// Saving to the clipboard adds the control bit, so 0x120000 (shift and command) becomes 0x160000.
// Full uses key 20, while selection and window use key 21. Only window adds the delayed Space,
// which is key 49 with no flags.
INSTANTIATE_TEST_SUITE_P(
    Kinds, ScreenshotTest,
    ::testing::Values(
        ScreenshotCase{SK::full, false, {Key{20, true, 0x120000}, Key{20, false, 0x120000}}, {}},
        ScreenshotCase{SK::full, true, {Key{20, true, 0x160000}, Key{20, false, 0x160000}}, {}},
        ScreenshotCase{SK::selection, false, {Key{21, true, 0x120000}, Key{21, false, 0x120000}}, {}},
        ScreenshotCase{SK::selection, true, {Key{21, true, 0x160000}, Key{21, false, 0x160000}}, {}},
        ScreenshotCase{SK::window,
                       false,
                       {Key{21, true, 0x120000}, Key{21, false, 0x120000}},
                       {Key{49, true, 0}, Key{49, false, 0}}},
        ScreenshotCase{SK::window,
                       true,
                       {Key{21, true, 0x160000}, Key{21, false, 0x160000}},
                       {Key{49, true, 0}, Key{49, false, 0}}}));

// Lock posts key 12 with control and command (0x140000), and spotlight posts key 49 with command.
// middleClick posts a pair of mouse events at the pointer position set here.
TEST_F(SystemActionsTest, LockSpotlightAndMiddleClick) {
    events.pointer = {312.5, 40};
    actions.lockScreen();
    actions.spotlight();
    actions.middleClick();
    EXPECT_EQ(events.posted,
              (Events{Key{12, true, 0x140000}, Key{12, false, 0x140000}, Key{49, true, 0x100000},
                      Key{49, false, 0x100000}, Mouse{25, {312.5, 40}, 2}, Mouse{26, {312.5, 40}, 2}}));
}

// openApp checks the path against the workspace's files first. For a missing file it returns false
// without asking the workspace to open anything.
TEST_F(SystemActionsTest, OpenAppOnlyWhenAFileExists) {
    workspace.files = {"/opt/apps/Editor.desktop"};
    EXPECT_FALSE(actions.openApp("/opt/apps/Missing.desktop"));
    EXPECT_TRUE(workspace.openedApps.empty());
    EXPECT_TRUE(actions.openApp("/opt/apps/Editor.desktop"));
    EXPECT_EQ(workspace.openedApps, std::vector<std::string>{"/opt/apps/Editor.desktop"});
}

struct URLCase {
    std::string typed;
    std::optional<std::string> opened; // no value: refused before the workspace is asked
    friend void PrintTo(const URLCase& c, std::ostream* os) { *os << ::testing::PrintToString(c.typed); }
};

class OpenURLTest : public SystemActionsTest, public ::testing::WithParamInterface<URLCase> {};

// An accepted address reaches the workspace exactly once, in its normalised form; a refused one
// returns false.
TEST_P(OpenURLTest, NormalisesParsesAndOpens) {
    const auto& c = GetParam();
    bool result = actions.openURL(c.typed);
    if (!c.opened) {
        EXPECT_FALSE(result);
        EXPECT_TRUE(workspace.openedURLs.empty());
        return;
    }
    EXPECT_TRUE(result);
    EXPECT_EQ(workspace.openedURLs, std::vector<std::string>{*c.opened});
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, OpenURLTest,
    ::testing::Values(URLCase{"", std::nullopt}, URLCase{"example.org", "https://example.org"},
                      URLCase{" \texample.org/a?b=1#top\t ", "https://example.org/a?b=1#top"},
                      URLCase{"  http://intranet:8080/x  ", "http://intranet:8080/x"},
                      URLCase{"ftp://files.example.org/pub", "ftp://files.example.org/pub"},
                      URLCase{"http://[::1]:631/", "http://[::1]:631/"},
                      URLCase{"example.org/%41%42", "https://example.org/%41%42"},
                      // Only blanks: "https://" has a scheme and nothing else, which still parses.
                      URLCase{"   ", "https://"}, URLCase{"two words.com", std::nullopt},
                      URLCase{"example.org/a b", std::nullopt}, URLCase{"example.org/%4", std::nullopt},
                      URLCase{"example.org/%zz", std::nullopt}, URLCase{"exa<mple>.org", std::nullopt},
                      URLCase{"example.org/\xC3\xA9", "https://example.org/\xC3\xA9"},
                      URLCase{"example.org/\xFF", std::nullopt}, URLCase{"line\nbreak.org", std::nullopt},
                      URLCase{"://nothing", std::nullopt}, URLCase{"1http://x", std::nullopt},
                      URLCase{"example.org/[x]", std::nullopt}, URLCase{"a.org#one#two", std::nullopt},
                      URLCase{"x.org/a\"b", std::nullopt}, URLCase{"-x --help://y", std::nullopt}));

// When the workspace refuses, openURL returns false, even though the call still reached the
// workspace once.
TEST_F(SystemActionsTest, RefusedByTheDesktopIsFalse) {
    workspace.acceptsURLs = false;
    EXPECT_FALSE(actions.openURL("example.org"));
    EXPECT_EQ(workspace.openedURLs.size(), 1u);
}

// Between them the four calls open Mission Control's bundle, launch its binary with the argument
// "1", and run pmset and the shortcuts tool. The shortcut name goes over unchanged as a single
// argument, quotes and semicolon included, and none of these actions reads a process's output.
TEST_F(SystemActionsTest, ToolsAndApplicationsOfTheDesktopActions) {
    actions.missionControl();
    actions.showDesktop();
    actions.sleepDisplay();
    actions.runShortcut("Say \"hi\"; rm -rf ~");
    EXPECT_EQ(workspace.openedApps, std::vector<std::string>{"/System/Applications/Mission Control.app"});
    EXPECT_EQ(processes.launched,
              (std::vector<Launch>{
                  {"/System/Applications/Mission Control.app/Contents/MacOS/Mission Control", {"1"}},
                  {"/usr/bin/pmset", {"displaysleepnow"}},
                  {"/usr/bin/shortcuts", {"run", "Say \"hi\"; rm -rf ~"}}}));
    EXPECT_TRUE(processes.read.empty());
}

// A failing launch is attempted once, with no retry, and sleepDisplay still returns normally.
TEST_F(SystemActionsTest, ALaunchFailureIsDropped) {
    processes.launchSucceeds = false;
    actions.sleepDisplay();
    EXPECT_EQ(processes.launched.size(), 1u);
}

// What the shortcuts tool prints; no value means no output is set up for it.
struct NamesCase {
    std::optional<std::string> output;
    std::vector<std::string> names;
    friend void PrintTo(const NamesCase& c, std::ostream* os) {
        *os << (c.output ? ::testing::PrintToString(*c.output) : std::string("(no tool)"));
    }
};

class ShortcutNamesTest : public SystemActionsTest, public ::testing::WithParamInterface<NamesCase> {};

// shortcutNames reads the output of "shortcuts list" exactly once in every case. It then splits on
// newlines, drops empty lines and sorts by code point.
TEST_P(ShortcutNamesTest, SplitsDropsEmptiesAndSortsByCodePoint) {
    if (GetParam().output) processes.outputs["/usr/bin/shortcuts"] = *GetParam().output;
    EXPECT_EQ(actions.shortcutNames(), GetParam().names);
    EXPECT_EQ(processes.read, (std::vector<Launch>{{"/usr/bin/shortcuts", {"list"}}}));
}

// A missing output and an output made only of newlines both give an empty list.
INSTANTIATE_TEST_SUITE_P(
    Outputs, ShortcutNamesTest,
    ::testing::Values(NamesCase{std::nullopt, {}}, NamesCase{"", {}}, NamesCase{"\n\n", {}},
                      NamesCase{"morning\n\nAway\n", {"Away", "morning"}},
                      NamesCase{"zeta\nAlpha\nalpha\nBeta", {"Alpha", "Beta", "alpha", "zeta"}},
                      // No trimming: blanks belong to the name.
                      NamesCase{" padded \nb\r\n", {" padded ", "b\r"}},
                      // Code points, not locale: "É" (U+00C9) sorts after every ASCII letter.
                      NamesCase{"\xC3\x89t\xC3\xA9\nzoo\nEt\n", {"Et", "zoo", "\xC3\x89t\xC3\xA9"}},
                      // Invalid UTF-8 becomes U+FFFD; the name stays.
                      NamesCase{"bad\xFF\nok\n", {"bad\xEF\xBF\xBD", "ok"}},
                      NamesCase{"trunc\xE2\x82\n", {"trunc\xEF\xBF\xBD"}}));

// toggleDarkMode only queues the script on the background queue. The script runs when the queue is
// drained, and runAll reports that one job ran.
TEST_F(SystemActionsTest, DarkModeReturnsBeforeTheScriptRuns) {
    actions.toggleDarkMode();
    EXPECT_TRUE(scripts.ran.empty());
    EXPECT_EQ(background.runAll(), 1u);
    EXPECT_EQ(scripts.ran, std::vector<std::string>{"tell application \"System Events\" to tell appearance "
                                                    "preferences to set dark mode to not dark mode"});
}

// Two screens side by side in bottom-left coordinates: the primary 1440x900 with a 25 pt menu bar
// and a 70 pt dock, and a 1920x1080 one to its right, lower by 180.
class SnapTest : public SystemActionsTest {
protected:
    // The primary's visible frame starts at y 70 and is 805 tall, so its top is 875, 25 below the
    // screen's 900. The secondary's frame is 1055 tall from -180, so it also tops out at 875. App
    // 4242 is frontmost, and its focused window is 7.
    void SetUp() override {
        primary = {Rect(0, 0, 1440, 900), Rect(0, 70, 1440, 805)};
        secondary = {Rect(1440, -180, 1920, 1080), Rect(1440, -180, 1920, 1055)};
        workspace.screenList = {primary, secondary};
        workspace.main = primary;
        workspace.frontmost = 4242;
        windows.focused[4242] = 7;
    }
    // Window geometry is given in top-left coordinates, so it must be flipped against the 900-tall
    // primary to compare with the screens.
    void placeWindow(Point topLeft, Size size) { windows.windows[7] = {topLeft, size}; }
    // snap is expected to set the size, then the position, then the size again, all on window 7.
    std::vector<FakeWindowAccess::Call> expectedCalls(Point p, Size s) {
        return {FakeWindowAccess::SetSize{7, s}, FakeWindowAccess::SetPosition{7, p},
                FakeWindowAccess::SetSize{7, s}};
    }
    ScreenInfo primary, secondary;
};

TEST_F(SnapTest, LeftHalfOfTheSecondaryScreen) {
    // Centre (1440+400+300, 900-(300+200)) = (2140, 400): on the secondary screen.
    placeWindow({1840, 300}, {600, 400});
    EXPECT_TRUE(actions.snap(SystemActions::Snap::left));
    // V = (1440, -180, 1920, 1055): maxY 875 -> top 900-875 = 25.
    EXPECT_EQ(windows.calls, expectedCalls({1440, 25}, {960, 1055}));
}

// For the right half of the primary, x = 1440 / 2 = 720 and the width is 720. The top is 900 - 875
// = 25, and the height is the full visible 805. Fill then covers the whole visible frame from x 0.
TEST_F(SnapTest, RightHalfAndFillOnThePrimary) {
    placeWindow({100, 100}, {500, 300});
    EXPECT_TRUE(actions.snap(SystemActions::Snap::right));
    EXPECT_EQ(windows.calls, expectedCalls({720, 25}, {720, 805}));
    windows.calls.clear();
    EXPECT_TRUE(actions.snap(SystemActions::Snap::fill));
    EXPECT_EQ(windows.calls, expectedCalls({0, 25}, {1440, 805}));
}

// snap writes even when the window already has the target frame.
TEST_F(SnapTest, FillingAFilledWindowSetsTheSameValuesAgain) {
    placeWindow({0, 25}, {1440, 805});
    EXPECT_TRUE(actions.snap(SystemActions::Snap::fill));
    EXPECT_EQ(windows.calls, expectedCalls({0, 25}, {1440, 805}));
}

// A window whose centre lies on no screen goes to the main screen, which here is the secondary.
TEST_F(SnapTest, ACentreOnNoScreenGoesToTheMainScreen) {
    workspace.main = secondary;
    placeWindow({-3000, -3000}, {200, 200});
    EXPECT_TRUE(actions.snap(SystemActions::Snap::left));
    EXPECT_EQ(windows.calls, expectedCalls({1440, 25}, {960, 1055}));
}

TEST_F(SnapTest, UnreadableGeometryCountsAsZero) {
    // Centre (0, 900): on the primary's top edge, which is outside it (half-open), and on no other.
    windows.windows[7] = {};
    workspace.main = secondary;
    EXPECT_TRUE(actions.snap(SystemActions::Snap::fill));
    EXPECT_EQ(windows.calls, expectedCalls({1440, 25}, {1920, 1055}));
}

// Each early exit returns false before any window call: no frontmost app, an app without a focused
// window, and no screen at all.
TEST_F(SnapTest, NothingToSnapGivesFalseAndSetsNothing) {
    placeWindow({100, 100}, {500, 300});
    workspace.frontmost = std::nullopt;
    EXPECT_FALSE(actions.snap(SystemActions::Snap::left));
    workspace.frontmost = 99; // an application without a focused window
    EXPECT_FALSE(actions.snap(SystemActions::Snap::left));
    workspace.frontmost = 4242;
    workspace.screenList.clear();
    workspace.main = std::nullopt; // no screen at all
    EXPECT_FALSE(actions.snap(SystemActions::Snap::left));
    EXPECT_TRUE(windows.calls.empty());
}

// With the list empty, the main screen still supplies the visible frame. The height H used to flip
// coordinates is then 0.
TEST_F(SnapTest, WithoutScreensTheMainScreenStillServesWithHeightZero) {
    workspace.screenList.clear();
    placeWindow({100, 100}, {500, 300});
    EXPECT_TRUE(actions.snap(SystemActions::Snap::fill));
    // H = 0: position y = 0 - maxY(V) = -875.
    EXPECT_EQ(windows.calls, expectedCalls({0, -875}, {1440, 805}));
}

// The data values the down and up system-defined events must carry for this key.
struct MediaCase {
    MediaKeys::Key key;
    std::int64_t down, up;
    friend void PrintTo(const MediaCase& c, std::ostream* os) { *os << "key " << static_cast<int>(c.key); }
};

class MediaKeysTest : public ::testing::TestWithParam<MediaCase> {};

// press posts a down event and then an up event, which differ only in data and in the 0xA00 or
// 0xB00 field. Each data value is the raw code shifted left by 16 and combined with that field;
// for example, 17 gives 0x110A00 and 0x110B00.
TEST_P(MediaKeysTest, PostsTwoSystemDefinedEvents) {
    FakeEventPoster events;
    MediaKeys keys(events);
    keys.press(GetParam().key);
    SystemDefinedEvent down{{0, 0}, 0, 0, 8, GetParam().down, -1, 0xA00};
    SystemDefinedEvent up{{0, 0}, 0, 0, 8, GetParam().up, -1, 0xB00};
    EXPECT_EQ(events.posted, (Events{down, up}));
}

INSTANTIATE_TEST_SUITE_P(Keys, MediaKeysTest,
                         ::testing::Values(MediaCase{MediaKeys::Key::playPause, 0x100A00, 0x100B00},
                                           MediaCase{MediaKeys::Key::next, 0x110A00, 0x110B00},
                                           MediaCase{MediaKeys::Key::previous, 0x120A00, 0x120B00}));

// Only 16, 17 and 18 map to a key. 0x10000 + 16 is refused, so the whole value is compared, not
// only its low 16 bits.
TEST(MediaKeysRaw, AcceptsExactlyTheThreeCodes) {
    EXPECT_EQ(MediaKeys::keyFromRaw(16), MediaKeys::Key::playPause);
    EXPECT_EQ(MediaKeys::keyFromRaw(17), MediaKeys::Key::next);
    EXPECT_EQ(MediaKeys::keyFromRaw(18), MediaKeys::Key::previous);
    for (int raw : {0, 15, 19, -16, 0x10000 + 16})
        EXPECT_EQ(MediaKeys::keyFromRaw(raw), std::nullopt) << raw;
}

} // namespace
} // namespace sorrelwick
