// SPDX-License-Identifier: GPL-3.0-or-later
// The orchestrator over fakes and virtual time: what each recognised output does to the system,
// the HUD and the glow.

#include "ControllerRig.h"

#include "actions/ZonePalette.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace sorrelwick;
using namespace sorrelwick::testing;

namespace {

using O = EdgeOutput;

TEST(VrekControllerLevels, VolumeSlidesWriteOnlyQuantisedChanges) {
    struct Case {
        const char* name;
        bool fine;
        std::vector<float> writes;
    };
    // 0.5 plus ten slides of 0.01: the running value reaches 0.6, written as the nearest step.
    const Case cases[] = {
        {"steps of 1/16", false, {0.5625f, 0.625f}},
        {"fine: steps of 1/64", true, {0.515625f, 0.53125f, 0.546875f, 0.5625f, 0.578125f, 0.59375f}},
    };
    for (const Case& c : cases) {
        ControllerRig rig;
        rig.perform(O::slideBegan(SlideEdge::right), c.fine);
        for (int i = 0; i < 10; ++i) {
            rig.scheduler.advance(0.05); // haptic ticks closer than 0.03 s are dropped
            rig.perform(O::slide(SlideEdge::right, 0.01), c.fine);
        }
        // For the fine case, 0.51 × 64 = 32.64 rounds to 33 (0.515625), while 0.52 × 64 = 33.28
        // also rounds to 33, so that step writes nothing. This yields six writes.
        EXPECT_EQ(rig.volumeWrites(), c.writes) << c.name;
        EXPECT_EQ(rig.hud.shown.size(), c.writes.size()) << c.name << ": one level HUD per write";
        EXPECT_EQ(rig.hapticFallback.performed.size(), c.writes.size()) << c.name << ": one tick per write";
        const auto* level = rig.hud.lastLevel();
        ASSERT_NE(level, nullptr) << c.name;
        // The last level HUD carries the last written value and the case's fine flag.
        EXPECT_EQ(*level, (HUDKind::Level{EdgeControl::volume, c.writes.back(), false, c.fine, true}))
            << c.name;
        // A level HUD hides after 1.2 s.
        EXPECT_EQ(rig.hud.shown.back().hideAfter, 1.2) << c.name;
    }
}

// Every case starts from the rig's 0.5 and applies a single slide. The amounts are exact binary
// fractions, so the halves really are halves, and amounts that overshoot clamp to 0 or 1.
TEST(VrekControllerLevels, LevelIsClampedAndRoundedHalfAwayFromZero) {
    struct Case {
        double slide;
        float written;
    };
    const Case cases[] = {
        {0.03125, 0.5625f},  // 0.53125 is exactly 8.5 steps: rounds up
        {-0.09375, 0.4375f}, // 0.40625 is 6.5 steps: rounds up too (away from zero)
        {0.9, 1.0f},
        {-3.0, 0.0f},
    };
    for (const Case& c : cases) {
        ControllerRig rig;
        rig.perform(O::slideBegan(SlideEdge::right));
        rig.perform(O::slide(SlideEdge::right, c.slide));
        EXPECT_EQ(rig.volumeWrites(), std::vector<float>{c.written}) << c.slide;
    }
}

TEST(VrekControllerLevels, NotANumberCountsAsZero) {
    ControllerRig rig;
    rig.perform(O::slideBegan(SlideEdge::right));
    // A NaN amount writes a level of 0.
    rig.perform(O::slide(SlideEdge::right, std::nan("")));
    EXPECT_EQ(rig.volumeWrites(), std::vector<float>{0.0f});
}

TEST(VrekControllerLevels, SlideWhileMutedStartsAtZeroAndUnmutesOnTheFirstLevelAboveZero) {
    ControllerRig rig;
    // With the speakers muted, the slide counts from 0, not from the stored 0.5.
    rig.audio.set(ControllerRig::speakers, AudioProperty::outputMute, {1.0f});
    rig.perform(O::slideBegan(SlideEdge::right));
    // Level 0 matches the muted state, so there is neither a write nor a HUD.
    rig.perform(O::slide(SlideEdge::right, 0.03)); // 0.03 rounds to 0: the same as muted
    EXPECT_TRUE(rig.audio.writes().empty());
    EXPECT_TRUE(rig.hud.shown.empty());

    rig.perform(O::slide(SlideEdge::right, 0.03)); // 0.06 rounds to 1/16
    EXPECT_EQ(rig.volumeWrites(), std::vector<float>{0.0625f});
    // The first level above zero both writes the volume and lifts the mute.
    EXPECT_FALSE(rig.outputMuted());
    const auto* level = rig.hud.lastLevel();
    ASSERT_NE(level, nullptr);
    EXPECT_FALSE(level->muted);
    EXPECT_EQ(level->level, 0.0625f);
}

// All three devices are removed in every case, and only the slide target changes between them. The
// warning is shown once, when the slide begins, and the five slides after it write nothing.
TEST(VrekControllerLevels, AMissingDeviceWarnsOnceAtTheStartAndTheSlideDoesNothing) {
    struct Case {
        SlideTarget target;
        const char* warning;
    };
    const Case cases[] = {{SlideTarget::volume, "No adjustable volume"},
                          {SlideTarget::brightness, "No built-in display"},
                          {SlideTarget::keyboardLight, "No keyboard light"}};
    for (const Case& c : cases) {
        ControllerRig rig;
        rig.audio.output.reset();
        rig.displays.displays.clear();
        rig.keyboardClient.present = false;
        rig.setMap([&](GestureMap& m) { m.right = c.target; });
        rig.perform(O::slideBegan(SlideEdge::right));
        for (int i = 0; i < 5; ++i)
            rig.perform(O::slide(SlideEdge::right, 0.2));
        ASSERT_EQ(rig.hud.shown.size(), 1u) << c.warning;
        EXPECT_EQ(rig.hud.shown[0].kind, HUDKind::media("exclamationmark.circle", c.warning, ""))
            << c.warning;
        // Warnings stay up for 1.4 s, longer than a level HUD's 1.2 s.
        EXPECT_EQ(rig.hud.shown[0].hideAfter, 1.4);
        EXPECT_TRUE(rig.audio.writes().empty());
        EXPECT_TRUE(rig.displays.writes.empty());
        EXPECT_TRUE(rig.keyboardClient.writes.empty());
    }
}

// In the default map the left edge drives brightness and the top edge drives the keyboard light.
// Both start from 0.5 in the rig: 0.5 + 0.25 = 0.75, and 0.5 − 0.5 = 0.
TEST(VrekControllerLevels, BrightnessAndKeyboardWriteTheirOwnDevicesAndLeftIsTheLeftSide) {
    ControllerRig rig;
    rig.perform(O::slideBegan(SlideEdge::left));
    rig.perform(O::slide(SlideEdge::left, 0.25));
    ASSERT_EQ(rig.displays.writes.size(), 1u);
    // Each write is a pair, and the second element is the level that was written.
    EXPECT_EQ(rig.displays.writes[0].second, 0.75f);
    EXPECT_EQ(*rig.hud.lastLevel(), (HUDKind::Level{EdgeControl::brightness, 0.75f, false, false, false}));

    rig.perform(O::slideBegan(SlideEdge::top));
    rig.perform(O::slide(SlideEdge::top, -0.5));
    ASSERT_EQ(rig.keyboardClient.writes.size(), 1u);
    EXPECT_EQ(rig.keyboardClient.writes[0].second, 0.0f);
    EXPECT_EQ(*rig.hud.lastLevel(), (HUDKind::Level{EdgeControl::keyboard, 0.0f, false, false, true}));
}

TEST(VrekControllerLevels, SlideEndedForgetsTheSlideAndFadesTheGlow) {
    ControllerRig rig;
    rig.perform(O::slideBegan(SlideEdge::right));
    rig.perform(O::slideEnded(SlideEdge::right));
    EXPECT_EQ(rig.glow.log, std::vector<std::string>{"end"});
    // After its end the slide is forgotten, so a further amount is ignored.
    rig.perform(O::slide(SlideEdge::right, 0.3));
    EXPECT_TRUE(rig.audio.writes().empty()) << "a slide after its end does nothing";
    rig.perform(O::slideEnded(SlideEdge::right));
    // A second end finds no slide and adds nothing to the glow log.
    EXPECT_EQ(rig.glow.log.size(), 1u) << "an end without a slide does not touch the glow";
}

// The stepper presses the tab key once per whole 0.1 of travel and keeps the remainder for the
// next slide. Here 0.25 gives two presses with 0.05 kept.
TEST(VrekControllerSteppers, TabsStepperPressesPerTenthAndKeepsTheRest) {
    ControllerRig rig;
    rig.setMap([](GestureMap& m) { m.right = SlideTarget::browserTabs; });
    rig.perform(O::slideBegan(SlideEdge::right));
    rig.perform(O::slide(SlideEdge::right, 0.25));
    EXPECT_EQ(rig.keyDowns(), (std::vector<std::uint16_t>{48, 48}));
    ASSERT_EQ(rig.hud.shown.size(), 1u);
    EXPECT_EQ(rig.hud.shown[0].kind, HUDKind::media("square.on.square", "Next tab", ""));
    EXPECT_EQ(rig.hud.shown[0].hideAfter, 0.7);
    // Both presses come from one slide and share one haptic tick.
    EXPECT_EQ(rig.hapticFallback.performed.size(), 1u) << "one tick for the two presses";

    rig.scheduler.advance(0.1);
    // 0.05 + 0.06 = 0.11 gives one press and keeps 0.01.
    rig.perform(O::slide(SlideEdge::right, 0.06)); // 0.05 kept + 0.06
    EXPECT_EQ(rig.keyDowns().size(), 3u);
    // 0.01 − 0.13 = −0.12 crosses one tenth backwards, which gives one press and the "Previous
    // tab" card.
    rig.perform(O::slide(SlideEdge::right, -0.13)); // 0.01 - 0.13: one step back
    EXPECT_EQ(rig.hud.titles().back(), "Previous tab");
    EXPECT_EQ(rig.keyDowns().size(), 4u);
}

TEST(VrekControllerSteppers, FineModeStepsAreOneTwentyFourth) {
    ControllerRig rig;
    rig.setMap([](GestureMap& m) { m.right = SlideTarget::browserTabs; });
    // In fine mode a step is 1/24: 0.09 × 24 = 2.16, so two whole steps.
    rig.perform(O::slideBegan(SlideEdge::right), true);
    rig.perform(O::slide(SlideEdge::right, 0.09), true);
    EXPECT_EQ(rig.keyDowns().size(), 2u) << "0.09 holds two steps of 1/24";
}

TEST(VrekControllerSteppers, WithoutAccessibilityNothingIsPressedAndTheStartWarns) {
    ControllerRig rig;
    // Without trust, key presses cannot be posted, so the stepper stays silent.
    rig.trust.trusted = false;
    rig.setMap([](GestureMap& m) { m.right = SlideTarget::browserTabs; });
    rig.perform(O::slideBegan(SlideEdge::right));
    rig.perform(O::slide(SlideEdge::right, 0.5));
    EXPECT_TRUE(rig.keyDowns().empty());
    EXPECT_EQ(rig.hud.titles(), std::vector<std::string>{"Allow input access to use this"});
    // The controller also opens the Accessibility settings once.
    EXPECT_EQ(rig.opener.opened.size(), 1u) << "the Accessibility settings were opened";
}

// When the corner also has a triple tap, its double tap is deferred by 0.37 s. The test checks 1
// ms either side of that moment.
TEST(VrekControllerTaps, DoubleTapWithATripleAssignedWaits37Hundredths) {
    ControllerRig rig;
    rig.perform(O::cornerDoubleTapPending(Corner::topRight));
    rig.scheduler.advance(0.369);
    EXPECT_FALSE(rig.outputMuted());
    rig.scheduler.advance(0.001);
    EXPECT_TRUE(rig.outputMuted()) << "the double tap (mute) ran at 0.37 s";
    ASSERT_EQ(rig.glow.pulses.size(), 1u);
    EXPECT_EQ(rig.glow.pulses[0].spot, GlowSpot::corner(Corner::topRight));
    // Corner pulses use the corner colour.
    EXPECT_EQ(rig.glow.pulses[0].color, ZonePalette::corner);
    EXPECT_EQ(rig.glow.pulses[0].duration, 0.6);
}

TEST(VrekControllerTaps, ATripleTapCancelsThePendingDoubleTap) {
    ControllerRig rig;
    rig.perform(O::cornerDoubleTapPending(Corner::topRight));
    // The triple tap arrives 0.2 s in, inside the 0.37 s wait.
    rig.scheduler.advance(0.2);
    rig.perform(O::cornerTripleTap(Corner::topRight)); // a selection screenshot
    rig.scheduler.advance(1.0);
    EXPECT_FALSE(rig.outputMuted()) << "the double tap never ran";
    EXPECT_EQ(rig.keyDowns().size(), 1u) << "only the screenshot keys";
    ASSERT_EQ(rig.glow.pulses.size(), 1u);
    // After a screenshot the pulse is cut to 0.3 s.
    EXPECT_EQ(rig.glow.pulses[0].duration, 0.3) << "a pulse after a screenshot is short";
}

TEST(VrekControllerTaps, AWholeScreenShotWaitsForTheGlowToBeHidden) {
    ControllerRig rig;
    rig.setMap([](GestureMap& m) {
        m.setCorner(GestureAction(ActionKind::screenshotFull), Corner::topRight, true);
    });
    // The sentinel 99 can only turn into 0 if the glow was hidden before any key was posted.
    std::size_t postedAtHide = 99;
    rig.glow.onHideNow = [&] { postedAtHide = rig.events.posted.size(); };
    rig.perform(O::cornerTripleTap(Corner::topRight));
    // The HUD is hidden at once, while the keys wait.
    EXPECT_EQ(rig.hud.hidden, 1);
    EXPECT_TRUE(rig.events.posted.empty());
    ASSERT_EQ(rig.glow.pulses.size(), 1u);
    EXPECT_EQ(rig.glow.pulses[0].duration, 0.3);

    // The shot is held back for 0.4 s: nothing is posted at 0.399 s, and the keys follow at 0.4 s.
    rig.scheduler.advance(0.399);
    EXPECT_TRUE(rig.events.posted.empty());
    rig.scheduler.advance(0.001);
    EXPECT_EQ(postedAtHide, 0u) << "the glow went before the shot";
    EXPECT_EQ(rig.keyDowns().size(), 1u);

    // With the glow off the shot is taken at once and nothing pulses.
    ControllerRig off;
    // With the edge glow off there is no pulse to wait for.
    off.prefs.setEdgeGlow(false);
    off.setMap([](GestureMap& m) {
        m.setCorner(GestureAction(ActionKind::screenshotFull), Corner::topRight, true);
    });
    off.perform(O::cornerTripleTap(Corner::topRight));
    EXPECT_EQ(off.keyDowns().size(), 1u);
    EXPECT_TRUE(off.glow.log.empty());
}

// Pulses by source: the swipes mark the bottom edge at 0.7 and 0.3, the bottom double tap marks
// its middle at 0.5, and a swipe-in has no position. Unassigned outputs and the three-finger tap
// add no pulse, so four pulses come from six outputs.
TEST(VrekControllerTaps, PulsesOfSwipesBottomTapsAndSwipeIns) {
    ControllerRig rig;
    rig.setMap([](GestureMap& m) {
        m.setSwipeIn(GestureAction(ActionKind::darkMode), PadEdge::left);
        m.threeFingerTap = GestureAction(ActionKind::darkMode);
    });
    rig.perform(O::swipe(true));
    rig.perform(O::swipe(false));
    rig.perform(O::bottomDoubleTap());
    rig.perform(O::edgeSwipeIn(PadEdge::left));
    rig.perform(O::edgeSwipeIn(PadEdge::right)); // nothing assigned: no run, no pulse
    rig.perform(O::threeFingerTap());            // runs, never pulses
    ASSERT_EQ(rig.glow.pulses.size(), 4u);
    const GlowSpot bottom = GlowSpot::edge(PadEdge::bottom);
    EXPECT_EQ(rig.glow.pulses[0].spot, bottom);
    EXPECT_EQ(rig.glow.pulses[0].position, 0.7f);
    EXPECT_EQ(rig.glow.pulses[0].color, ZonePalette::media);
    EXPECT_EQ(rig.glow.pulses[1].position, 0.3f);
    EXPECT_EQ(rig.glow.pulses[2].position, 0.5f);
    EXPECT_EQ(rig.glow.pulses[3].spot, GlowSpot::edge(PadEdge::left));
    EXPECT_EQ(rig.glow.pulses[3].color, ZonePalette::swipeIn);
    EXPECT_EQ(rig.glow.pulses[3].position, std::nullopt);
    // Dark mode may run either as a script or as queued background work, so both counts are
    // summed.
    EXPECT_EQ(rig.scripts.ran.size() + rig.background.pending.size(), 2u) << "dark mode ran twice";
}

TEST(VrekControllerPointer, FreezeFollowsTheSetting) {
    ControllerRig rig;
    rig.controller.start();
    // Preference changes reach the controller only through the main queue, so each setter is
    // followed by a drain.
    rig.prefs.setFreezeCursor(false);
    rig.scheduler.runPending();
    rig.perform(O::freezeCursor(true));
    EXPECT_TRUE(rig.pointer.calls.empty()) << "freezing is off: the pointer stays attached";

    rig.prefs.setFreezeCursor(true);
    rig.scheduler.runPending();
    rig.perform(O::freezeCursor(true));
    // A second freeze while already frozen does not detach again.
    rig.perform(O::freezeCursor(true));
    EXPECT_EQ(rig.pointer.calls, std::vector<bool>{false}) << "detached once";

    rig.prefs.setFreezeCursor(false); // mid-slide
    EXPECT_EQ(rig.pointer.calls.size(), 1u) << "applied on the main queue, after the value is stored";
    rig.scheduler.runPending();
    EXPECT_EQ(rig.pointer.calls, (std::vector<bool>{false, true}));
    rig.perform(O::freezeCursor(false));
    // The pointer was already attached again by the setting change, so the release finds nothing
    // to do.
    EXPECT_EQ(rig.pointer.calls.size(), 2u) << "nothing left to release";
}

TEST(VrekControllerPointer, SleepAndUnfreezeReattach) {
    ControllerRig rig;
    rig.controller.start();
    rig.perform(O::freezeCursor(true));
    // Sleep re-attaches a frozen pointer straight away, without a drain.
    rig.power.sleep();
    EXPECT_EQ(rig.pointer.calls, (std::vector<bool>{false, true}));
    rig.perform(O::freezeCursor(true));
    rig.controller.unfreeze();
    // The second `unfreeze()` finds the pointer attached and makes no call.
    rig.controller.unfreeze();
    EXPECT_EQ(rig.pointer.calls, (std::vector<bool>{false, true, false, true}));
}

TEST(VrekControllerActions, MuteShowsTheVolumeMeterOnTheSideThatDrivesVolume) {
    struct Case {
        SlideTarget left;
        bool onRight;
    };
    // With volume on the left, the meter's last flag is false. With brightness on the left, volume
    // is on the right and the flag is true.
    for (const Case c : {Case{SlideTarget::volume, false}, Case{SlideTarget::brightness, true}}) {
        ControllerRig rig;
        rig.setMap([&](GestureMap& m) { m.left = c.left; });
        rig.perform(O::cornerDoubleTap(Corner::topRight));
        EXPECT_TRUE(rig.outputMuted());
        const auto* level = rig.hud.lastLevel();
        ASSERT_NE(level, nullptr);
        // The mute keeps the stored level of 0.5 and marks it muted.
        EXPECT_EQ(*level, (HUDKind::Level{EdgeControl::volume, 0.5f, true, false, c.onRight}));
        EXPECT_EQ(rig.glow.pulses.size(), 1u);
    }
}

TEST(VrekControllerActions, MissingAppIsNamedAndStillCountsAsDone) {
    ControllerRig rig;
    GestureAction open(ActionKind::openApp);
    // The app does not exist, so opening it fails.
    open.appPath = "/usr/share/applications/Photo Booth.app";
    rig.setMap([&](GestureMap& m) { m.setCorner(open, Corner::topRight, false); });
    rig.perform(O::cornerDoubleTap(Corner::topRight));
    // The HUD names the app from its path, without the ".app" suffix.
    EXPECT_EQ(rig.hud.titles(), std::vector<std::string>{"Can't find Photo Booth"});
    EXPECT_EQ(rig.glow.pulses.size(), 1u) << "the glow still pulses";
}

// Each case is an action missing what it needs. The URL case makes the workspace refuse URLs, so
// even a filled-in address counts as unfinished. An empty shortcut name is treated like no name.
// Every case asks to be finished in Settings and pulses nothing.
TEST(VrekControllerActions, HalfConfiguredActionsAskToBeFinishedAndDoNotPulse) {
    struct Case {
        const char* name;
        GestureAction action;
    };
    auto with = [](ActionKind kind, auto set) {
        GestureAction a(kind);
        set(a);
        return a;
    };
    const Case cases[] = {
        {"shortcut without keys", GestureAction(ActionKind::keyboardShortcut)},
        {"app without path", GestureAction(ActionKind::openApp)},
        {"website without address", GestureAction(ActionKind::openURL)},
        {"website that does not open",
         with(ActionKind::openURL, [](GestureAction& a) { a.url = "example.org"; })},
        {"Shortcut without name", GestureAction(ActionKind::runShortcut)},
        {"Shortcut with an empty name",
         with(ActionKind::runShortcut, [](GestureAction& a) { a.shortcutName = ""; })},
    };
    for (const Case& c : cases) {
        ControllerRig rig;
        rig.workspace.acceptsURLs = false;
        rig.setMap([&](GestureMap& m) { m.setCorner(c.action, Corner::topRight, false); });
        rig.perform(O::cornerDoubleTap(Corner::topRight));
        EXPECT_EQ(rig.hud.titles(), std::vector<std::string>{"Finish setting up this gesture in Settings"})
            << c.name;
        EXPECT_TRUE(rig.glow.pulses.empty()) << c.name;
    }
}

// Each case sets up the rig, assigns one action to the top-right double tap and checks the single
// card shown and how long it stays up. No card means nothing is shown at all.
TEST(VrekControllerActions, CardsOfTheActions) {
    struct Case {
        const char* name;
        GestureAction action;
        std::function<void(ControllerRig&)> setup;
        std::optional<HUDKind> card;
        double duration;
    };
    GestureAction shortcut(ActionKind::runShortcut);
    shortcut.shortcutName = "Morning";
    auto none = [](ControllerRig&) {};
    const Case cases[] = {
        {"mic off", GestureAction(ActionKind::micMute), none,
         HUDKind::media("mic.slash.fill", "Microphone off", ""), 1.0},
        {"mic on", GestureAction(ActionKind::micMute),
         [](ControllerRig& r) { r.audio.set(ControllerRig::mic, AudioProperty::inputMute, {1.0f}); },
         HUDKind::media("mic.fill", "Microphone on", ""), 1.0},
        {"no mic", GestureAction(ActionKind::micMute), [](ControllerRig& r) { r.audio.input.reset(); },
         HUDKind::media("exclamationmark.circle", "This microphone can't be muted", ""), 1.4},
        {"play", GestureAction(ActionKind::playPause), none,
         HUDKind::media("playpause.fill", "Play / Pause", ""), 0.9},
        {"next", GestureAction(ActionKind::nextTrack), none, HUDKind::media("forward.fill", "Next track", ""),
         0.9},
        {"previous", GestureAction(ActionKind::previousTrack), none,
         HUDKind::media("backward.fill", "Previous track", ""), 0.9},
        {"Shortcut", shortcut, none, HUDKind::media("square.stack.3d.up.fill", "Morning", ""), 1.0},
        {"keyboard light", GestureAction(ActionKind::keyboardLight), none,
         HUDKind::level(EdgeControl::keyboard, 0.0f, false, false, false), 1.2},
        {"no Accessibility", GestureAction(ActionKind::playPause),
         [](ControllerRig& r) { r.trust.trusted = false; },
         HUDKind::media("exclamationmark.circle", "Allow input access to use this", ""), 1.4},
        {"dark mode", GestureAction(ActionKind::darkMode), none, std::nullopt, 0},
    };
    for (const Case& c : cases) {
        ControllerRig rig;
        // The setup runs before the map is set, so preconditions such as a muted mic or a removed
        // device are in place when the action runs.
        c.setup(rig);
        rig.setMap([&](GestureMap& m) { m.setCorner(c.action, Corner::topRight, false); });
        rig.perform(O::cornerDoubleTap(Corner::topRight));
        if (!c.card) {
            EXPECT_TRUE(rig.hud.shown.empty()) << c.name;
            continue;
        }
        ASSERT_EQ(rig.hud.shown.size(), 1u) << c.name;
        EXPECT_EQ(rig.hud.shown[0].kind, *c.card) << c.name;
        EXPECT_EQ(rig.hud.shown[0].hideAfter, c.duration) << c.name;
    }
}

// Each case pairs an action kind with a predicate on the rig's fakes. Every kind must also pulse
// the glow once and give one haptic tick.
TEST(VrekControllerActions, EveryKindDoesItsJob) {
    struct Case {
        ActionKind kind;
        std::function<bool(ControllerRig&)> done;
    };
    // `keys(n)` builds a predicate that is true when exactly `n` key downs were posted.
    auto keys = [](std::size_t n) { return [n](ControllerRig& r) { return r.keyDowns().size() == n; }; };
    GestureAction combo(ActionKind::keyboardShortcut);
    combo.shortcut = KeyCombo(0, KeyCombo::commandFlag, "⌘A");
    const Case cases[] = {
        {ActionKind::mute, [](ControllerRig& r) { return r.outputMuted(); }},
        {ActionKind::micMute,
         [](ControllerRig& r) {
             return r.audio.value(ControllerRig::mic, AudioProperty::inputMute) == 1.0f;
         }},
        {ActionKind::playPause, [](ControllerRig& r) { return r.events.posted.size() == 2; }},
        {ActionKind::keyboardLight, [](ControllerRig& r) { return r.keyboardClient.writes.size() == 1; }},
        {ActionKind::sleepDisplay, [](ControllerRig& r) { return r.hud.hidden == 1; }},
        {ActionKind::eyeBreak,
         [](ControllerRig& r) {
             return r.hud.hidden == 1 &&
                    r.eyeBreak.begun == std::vector<std::optional<std::int64_t>>{std::nullopt};
         }},
        {ActionKind::screenshotSelection, keys(1)},
        {ActionKind::spotlight, keys(1)},
        {ActionKind::lockScreen, keys(1)},
        {ActionKind::missionControl, [](ControllerRig& r) { return r.workspace.openedApps.size() == 1; }},
        {ActionKind::showDesktop, [](ControllerRig& r) { return r.processes.launched.size() == 1; }},
        {ActionKind::middleClick, [](ControllerRig& r) { return r.events.posted.size() == 2; }},
    };
    for (const Case& c : cases) {
        ControllerRig rig;
        rig.setMap([&](GestureMap& m) { m.setCorner(GestureAction(c.kind), Corner::topRight, false); });
        rig.perform(O::cornerDoubleTap(Corner::topRight));
        // The action kind's raw value names a failing case.
        EXPECT_TRUE(c.done(rig)) << c.kind.rawValue();
        EXPECT_EQ(rig.glow.pulses.size(), 1u) << c.kind.rawValue();
        EXPECT_EQ(rig.hapticFallback.performed.size(), 1u) << c.kind.rawValue();
    }
    // A separate rig shows that a recorded shortcut is posted as its own key code and flags.
    ControllerRig rig;
    rig.setMap([&](GestureMap& m) { m.setCorner(combo, Corner::topRight, false); });
    rig.perform(O::cornerDoubleTap(Corner::topRight));
    // A recorded shortcut is posted as its keys, never read as a system combination.
    ASSERT_EQ(rig.events.posted.size(), 2u);
    // The first posted event is the recorded key going down with the command flag.
    EXPECT_EQ(std::get<FakeEventPoster::RecordedKey>(rig.events.posted[0]),
              (FakeEventPoster::RecordedKey{0, true, KeyCombo::commandFlag}));
}

// With the HUD switched off, neither the missing output device nor the mute that fails on it shows
// a card. The brightness slide still writes its level.
TEST(VrekControllerActions, WithTheHUDOffNothingIsShownAndFailuresPassSilently) {
    ControllerRig rig;
    rig.prefs.setShowHUD(false);
    rig.audio.output.reset();
    rig.perform(O::slideBegan(SlideEdge::right));
    rig.perform(O::cornerDoubleTap(Corner::topRight));
    rig.perform(O::slideBegan(SlideEdge::left));
    rig.perform(O::slide(SlideEdge::left, 0.3));
    EXPECT_EQ(rig.displays.writes.size(), 1u);
    EXPECT_TRUE(rig.hud.shown.empty());
}

} // namespace
