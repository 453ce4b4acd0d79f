// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/input/KeyRouter.h"
#include "actions/SystemActions.h"
#include "core/VirtualScheduler.h"
#include "platform/fake/FakeBackgroundQueue.h"
#include "platform/fake/FakeProcessLauncher.h"
#include "platform/fake/FakeScriptRunner.h"
#include "platform/fake/FakeWindowAccess.h"
#include "platform/fake/FakeWorkspace.h"

#include <gtest/gtest.h>

#include <map>

namespace sorrelwick {
namespace {

using SK = SystemActions::ScreenshotKind;
namespace DI = DesktopIntent;

// Stands in for the output device. Keys and buttons land in one ordered list, so a test can
// compare the exact press and release order as a single vector. heldModifiers returns whatever the
// test put in held, which lets a test act as if the user were holding keys.
struct RecordingSink final : KeySink {
    struct Event {
        int code;
        bool down;
        friend bool operator==(const Event&, const Event&) = default;
    };
    // Keys and buttons share one Event shape, so the recorded list does not tell them apart.
    void key(int c, bool d) override { events.push_back({c, d}); }
    void button(int c, bool d) override { events.push_back({c, d}); }
    // Returning true tells the router this sink accepts media keys.
    bool carriesMediaKeys() const override { return true; }
    std::vector<int> heldModifiers() override { return held; }
    std::vector<Event> events;
    std::vector<int> held;
};

// A layout given as a table of characters, which records what it was asked.
struct TableLayout final : KeyLayout {
    // Records every character looked up, found or not, so a test can check which characters the
    // router asked about and in what order. A character missing from the table gives nullopt.
    std::optional<LayoutKey> find(char32_t c) override {
        asked.push_back(c);
        auto it = keys.find(c);
        return it == keys.end() ? std::nullopt : std::optional(it->second);
    }
    std::map<char32_t, LayoutKey> keys;
    std::vector<char32_t> asked;
};

// The domain's SystemActions posting through the router, as the Linux event poster wires it.
struct RouterPoster final : EventPoster {
    // Forwards both posting paths to the router unchanged. Pointer and system-defined events are
    // dropped, so only key traffic reaches the sink through this poster.
    explicit RouterPoster(KeyRouter& r) : router(r) {}
    void postKey(std::uint16_t k, bool d, std::uint64_t f) override { router.postKey(k, d, f); }
    void postRecordedKey(std::uint16_t k, bool d, std::uint64_t f) override {
        router.postRecordedKey(k, d, f);
    }
    Point pointerLocation() override { return {}; }
    void postMouse(std::uint32_t, Point, std::uint32_t) override {}
    void postSystemDefined(const SystemDefinedEvent&) override {}
    KeyRouter& router;
};

// Wires SystemActions to post through RouterPoster into router, which writes keys to sink, appends
// intents to intents and asks layout about characters. Members are built in declaration order, so
// scheduler, sink, intents and layout exist before router, and router exists before poster and
// actions.
class KeyRouterTest : public ::testing::Test {
protected:
    using Ev = RecordingSink::Event;
    VirtualScheduler scheduler;
    RecordingSink sink;
    std::vector<Intent> intents;
    TableLayout layout;
    // The intent callback captures this, so the fixture must stay in place while the router holds
    // it.
    KeyRouter router{scheduler, &sink, [this](const Intent& i) { intents.push_back(i); }, &layout};

    RouterPoster poster{router};
    FakeProcessLauncher processes;
    FakeWorkspace workspace;
    FakeWindowAccess windows;
    FakeScriptRunner scripts;
    FakeBackgroundQueue background;
    // This is the same virtual scheduler the router uses, so one advance() drives the timers of
    // both.
    SystemActions actions{{poster, processes, workspace, windows, scripts, background, scheduler}};
};

TEST_F(KeyRouterTest, ACombinationIsPostedWithExactlyItsModifiers) {
    // These are the Linux key codes the router emits for the modifiers, and the expectations below
    // are written in them.
    const int ctrl = 29, alt = 56, shift = 42, super = 125;
    struct Case {
        KeyCombo combo;
        std::vector<Ev> events;
    };
    const Case cases[] = {
        {KeyCombo(0, 0, "A"), {{30, true}, {30, false}}},
        {KeyCombo(48, 0x60000, "Previous tab"),
         {{ctrl, true}, {shift, true}, {15, true}, {15, false}, {shift, false}, {ctrl, false}}},
        {KeyCombo(35, 0x1E0000, "P"),
         {{ctrl, true},
          {alt, true},
          {shift, true},
          {super, true},
          {25, true},
          {25, false},
          {super, false},
          {shift, false},
          {alt, false},
          {ctrl, false}}},
        {KeyCombo(121, 0, "Page down"), {{109, true}, {109, false}}},
        // Command with a key that means nothing special stays Super: posted as recorded.
        {KeyCombo(8, 0x100000, "C"), {{super, true}, {46, true}, {46, false}, {super, false}}},
        // Stepper shortcuts written with Command arrive with Ctrl.
        {KeyCombo(27, 0x100000, "Zoom out"), {{ctrl, true}, {12, true}, {12, false}, {ctrl, false}}},
        {KeyCombo(24, 0x100000, "Zoom in"), {{ctrl, true}, {13, true}, {13, false}, {ctrl, false}}},
        {KeyCombo(6, 0x100000, "Undo"), {{ctrl, true}, {44, true}, {44, false}, {ctrl, false}}},
        {KeyCombo(6, 0x120000, "Redo"),
         {{ctrl, true}, {shift, true}, {44, true}, {44, false}, {shift, false}, {ctrl, false}}},
        // The Command key itself with its flag is pressed once.
        {KeyCombo(55, 0x100000, "Command"), {{super, true}, {super, false}}},
        // Punctuation, the ISO key, the keypad and the right-hand keys have Linux keys too.
        {KeyCombo(33, 0x100000, "⌘["), {{super, true}, {26, true}, {26, false}, {super, false}}},
        {KeyCombo(44, 0x100000, "⌘/"), {{super, true}, {53, true}, {53, false}, {super, false}}},
        {KeyCombo(10, 0x100000, "⌘§"), {{super, true}, {86, true}, {86, false}, {super, false}}},
        {KeyCombo(76, 0, "Enter"), {{96, true}, {96, false}}},
        {KeyCombo(105, 0x40000, "⌃F13"), {{ctrl, true}, {183, true}, {183, false}, {ctrl, false}}},
        // A code of no key is dropped whole.
        {KeyCombo(128, 0x100000, "?"), {}},
    };
    // Each case clears the sink first, so an expectation covers only that one press. On a mismatch
    // the combo's display text is printed.
    for (const auto& c : cases) {
        sink.events.clear();
        actions.press(c.combo);
        EXPECT_EQ(sink.events, c.events) << c.combo.display;
    }
    // None of these combos may become an intent through press(); each one is either posted as keys
    // or dropped.
    EXPECT_TRUE(intents.empty());
}

// Each table entry maps a character to a Linux key and to whether Shift is needed. The router
// looks up only those combos that stand for a character.
TEST_F(KeyRouterTest, ShortcutsThatMeanACharacterFollowTheLayout) {
    const int ctrl = 29, shift = 42;
    // French AZERTY: Z where US has W, - on the 6 key, + on the Shift level of =.
    layout.keys = {{U'z', {17, false}}, {U'-', {7, false}}, {U'+', {13, true}}};
    struct Case {
        KeyCombo combo;
        std::vector<Ev> events;
    };
    const Case cases[] = {
        {KeyCombo(6, 0x100000, "Undo"), {{ctrl, true}, {17, true}, {17, false}, {ctrl, false}}},
        {KeyCombo(6, 0x120000, "Redo"),
         {{ctrl, true}, {shift, true}, {17, true}, {17, false}, {shift, false}, {ctrl, false}}},
        {KeyCombo(24, 0x100000, "Zoom in"),
         {{ctrl, true}, {shift, true}, {13, true}, {13, false}, {shift, false}, {ctrl, false}}},
        {KeyCombo(27, 0x100000, "Zoom out"), {{ctrl, true}, {7, true}, {7, false}, {ctrl, false}}},
        // Keys the system does not press as a character stay where they are on the keyboard.
        {KeyCombo(6, 0x40000, "⌃Z"), {{ctrl, true}, {44, true}, {44, false}, {ctrl, false}}},
        {KeyCombo(0, 0, "A"), {{30, true}, {30, false}}},
    };
    for (const auto& c : cases) {
        sink.events.clear();
        actions.press(c.combo);
        EXPECT_EQ(sink.events, c.events) << c.combo.display;
    }
    // Undo and Redo both ask for z, Zoom in asks for +, and Zoom out asks for -. The ⌃Z and A
    // cases ask for nothing, so plain Ctrl combos and unmodified keys skip the layout.
    EXPECT_EQ(layout.asked, (std::vector<char32_t>{U'z', U'z', U'+', U'-'}));

    // A layout without the character (a Cyrillic one, or one that cannot be read): by position.
    layout.keys.clear();
    // With an empty table, find returns nullopt for z, so Undo falls back to position key 44, the
    // same key used when no layout is given.
    sink.events.clear();
    actions.press(KeyCombo(6, 0x100000, "Undo"));
    EXPECT_EQ(sink.events, (std::vector<Ev>{{ctrl, true}, {44, true}, {44, false}, {ctrl, false}}));
}

// held models keys the user is holding down. The router lifts them before its own keys and presses
// them again afterwards, in the order held lists them.
TEST_F(KeyRouterTest, HeldModifiersAreReleasedAroundAPostedKeyAndHeldAgain) {
    const int ctrl = 29, alt = 56, shift = 42;
    // Shift is held here and is also part of Previous tab, yet it is still released and pressed
    // again around the combo.
    sink.held = {shift, alt};
    struct Case {
        KeyCombo combo;
        std::vector<Ev> events;
    };
    const Case cases[] = {
        {KeyCombo(121, 0, "Page down"),
         {{shift, false}, {alt, false}, {109, true}, {109, false}, {shift, true}, {alt, true}}},
        // The combination's own modifiers replace the held ones, even one the user holds too.
        {KeyCombo(48, 0x60000, "Previous tab"),
         {{shift, false},
          {alt, false},
          {ctrl, true},
          {shift, true},
          {15, true},
          {15, false},
          {shift, false},
          {ctrl, false},
          {shift, true},
          {alt, true}}},
    };
    for (const auto& c : cases) {
        sink.events.clear();
        actions.press(c.combo);
        EXPECT_EQ(sink.events, c.events) << c.combo.display;
    }
    // A combination that becomes a desktop action posts nothing, so leaves the modifiers alone.
    sink.events.clear();
    // lockScreen becomes an intent, so nothing reaches the sink, not even the release and re-press
    // of the held modifiers.
    actions.lockScreen();
    EXPECT_TRUE(sink.events.empty());
    // Keys the desktop actions tap directly are guarded the same way.
    tapKeys(sink, {ctrl, 99});
    // tapKeys presses the keys in list order and releases them in reverse. The held Shift and Alt
    // are released before and pressed again after, just as for a posted combo.
    EXPECT_EQ(sink.events, (std::vector<Ev>{{shift, false},
                                            {alt, false},
                                            {ctrl, true},
                                            {99, true},
                                            {99, false},
                                            {ctrl, false},
                                            {shift, true},
                                            {alt, true}}));
}

// Each system action, and each arrow combo that press() maps to a workspace switch, arrives as one
// intent in call order, with nothing on the sink.
TEST_F(KeyRouterTest, SystemCombinationsBecomeIntentsAndPostNoKeys) {
    actions.lockScreen();
    actions.spotlight();
    actions.press(KeyCombo(123, 0x40000, "Desktop left"));
    actions.press(KeyCombo(124, 0x40000, "Desktop right"));
    actions.screenshot(SK::full, true);
    EXPECT_TRUE(sink.events.empty());
    EXPECT_EQ(intents, (std::vector<Intent>{DI::LockSession{}, DI::OpenLauncher{}, DI::SwitchWorkspace{-1},
                                            DI::SwitchWorkspace{+1}, DI::Screenshot{SK::full, true}}));
}

// pressRecorded skips both the desktop-action mapping and the Command-to-Ctrl rewrite, so each key
// goes out exactly as written.
TEST_F(KeyRouterTest, RecordedCombinationsArePostedAsRecordedNeverAsSystemActions) {
    const int ctrl = 29, shift = 42, super = 125;
    struct Case {
        KeyCombo combo;
        std::vector<Ev> events;
    };
    const Case cases[] = {
        // Ctrl+Right jumps a word, Super+Space switches the input source: not desktops, not the launcher.
        {KeyCombo(124, 0x40000, "⌃→"), {{ctrl, true}, {106, true}, {106, false}, {ctrl, false}}},
        {KeyCombo(123, 0x40000, "⌃←"), {{ctrl, true}, {105, true}, {105, false}, {ctrl, false}}},
        {KeyCombo(49, 0x100000, "⌘Space"), {{super, true}, {57, true}, {57, false}, {super, false}}},
        {KeyCombo(12, 0x140000, "⌃⌘Q"),
         {{ctrl, true}, {super, true}, {16, true}, {16, false}, {super, false}, {ctrl, false}}},
        {KeyCombo(20, 0x120000, "⇧⌘3"),
         {{shift, true}, {super, true}, {4, true}, {4, false}, {super, false}, {shift, false}}},
        // Command stays Super: the user recorded Super+Z, not Ctrl+Z.
        {KeyCombo(6, 0x100000, "⌘Z"), {{super, true}, {44, true}, {44, false}, {super, false}}},
    };
    for (const auto& c : cases) {
        sink.events.clear();
        actions.pressRecorded(c.combo);
        EXPECT_EQ(sink.events, c.events) << c.combo.display;
    }
    // Even the combos that press() would turn into intents produce none when they are recorded.
    EXPECT_TRUE(intents.empty());
    // The same combinations pressed by the system itself still mean their desktop actions.
    sink.events.clear();
    // The mapping follows the call path rather than the combo: the same Ctrl+Right through press()
    // is a workspace switch again.
    actions.press(KeyCombo(124, 0x40000, "Desktop right"));
    actions.spotlight();
    EXPECT_TRUE(sink.events.empty());
    EXPECT_EQ(intents, (std::vector<Intent>{DI::SwitchWorkspace{+1}, DI::OpenLauncher{}}));
}

// A recorded Space is posted to the sink and does not pick the window. The pending area screenshot
// therefore still ends as a selection intent.
TEST_F(KeyRouterTest, ARecordedSpaceDoesNotPickTheWindowOfAnAreaScreenshot) {
    actions.screenshot(SK::selection, false);
    actions.pressRecorded(KeyCombo(49, 0, "Space"));
    EXPECT_EQ(sink.events, (std::vector<Ev>{{57, true}, {57, false}}));
    // After 0.4 s the pending area screenshot is delivered; the next test pins down that exact
    // deadline.
    scheduler.advance(0.4);
    EXPECT_EQ(intents, (std::vector<Intent>{DI::Screenshot{SK::selection, false}}));
}

// An area screenshot gives no intent until 0.4 s have passed. At 0.39 s it is still too early, and
// the extra 0.01 s reaches the deadline.
TEST_F(KeyRouterTest, AreaScreenshotWaitsForTheWindowChoice) {
    actions.screenshot(SK::selection, false);
    scheduler.advance(0.39);
    EXPECT_TRUE(intents.empty());
    scheduler.advance(0.01);
    EXPECT_EQ(intents, (std::vector<Intent>{DI::Screenshot{SK::selection, false}}));
    // Once delivered, the timer does not repeat, so five more seconds add no intent.
    scheduler.advance(5);
    EXPECT_EQ(intents.size(), 1u);
    EXPECT_TRUE(sink.events.empty());
}

// A window screenshot must yield exactly one window intent and send no key to the sink. The
// assertion messages name the Space and the area timer that the router keeps back.
TEST_F(KeyRouterTest, WindowScreenshotSwallowsItsSpace) {
    actions.screenshot(SK::window, true);
    // 0.3 s is still short of the 0.4 s area deadline, so this intent does not come from that
    // timer.
    scheduler.advance(0.3);
    EXPECT_EQ(intents, (std::vector<Intent>{DI::Screenshot{SK::window, true}}));
    scheduler.advance(5);
    EXPECT_EQ(intents.size(), 1u) << "the area timer must not fire after the window was taken";
    EXPECT_TRUE(sink.events.empty()) << "the Space must not reach the focused application";
    // A later Space is a Space again.
    actions.press(49, 0);
    // Once the window shot is done, a Space with no flags is posted as key 57 again.
    EXPECT_EQ(sink.events, (std::vector<Ev>{{57, true}, {57, false}}));
}

// A second area request made while the first is still waiting does not cancel it. Both intents
// arrive in request order within one second.
TEST_F(KeyRouterTest, TwoAreaScreenshotsInARowAreTwoAreas) {
    actions.screenshot(SK::selection, false);
    scheduler.advance(0.1);
    // This request is issued 0.1 s in, while the first one's 0.4 s wait is still running.
    actions.screenshot(SK::selection, true);
    scheduler.advance(1);
    EXPECT_EQ(intents, (std::vector<Intent>{DI::Screenshot{SK::selection, false},
                                            DI::Screenshot{SK::selection, true}}));
}

TEST_F(KeyRouterTest, ASpaceWithModifiersDoesNotPickTheWindow) {
    actions.screenshot(SK::selection, false);
    actions.press(49, 0x20000);
    // Flag 0x20000 comes out as Shift (key 42), so this is not a bare Space. It is posted to the
    // sink and leaves the area screenshot untouched.
    EXPECT_EQ(sink.events, (std::vector<Ev>{{42, true}, {57, true}, {57, false}, {42, false}}));
    scheduler.advance(0.4);
    EXPECT_EQ(intents, (std::vector<Intent>{DI::Screenshot{SK::selection, false}}));
}

// With a null sink, the router still turns combos into intents; any key it would post goes
// nowhere.
TEST(KeyRouterWithoutSink, IntentsStillRun) {
    VirtualScheduler scheduler;
    std::vector<Intent> intents;
    KeyRouter router(scheduler, nullptr, [&](const Intent& i) { intents.push_back(i); });
    router.postKey(0, true, 0);
    router.postKey(0, false, 0);
    // Plain key 0 gives no intent. Code 12 with 0x140000, which the recorded-path test posts as
    // Ctrl, Super and Q, becomes LockSession through postKey, and its press and release together
    // yield just one intent.
    router.postKey(12, true, 0x140000);
    router.postKey(12, false, 0x140000);
    EXPECT_EQ(intents, (std::vector<Intent>{DI::LockSession{}}));
}

} // namespace
} // namespace sorrelwick
