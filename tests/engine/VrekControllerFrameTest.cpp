// SPDX-License-Identifier: GPL-3.0-or-later
// The orchestrator's touch-thread side and its start-up: frames in through the touch source and
// the real recogniser, effects out on the virtual main queue.

#include "ControllerRig.h"

#include "actions/ZonePalette.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>

using namespace sorrelwick;
using namespace sorrelwick::testing;

namespace {

/// Pushes one frame through the fake pad, `dt` after the previous one, and runs the main queue.
void push(ControllerRig& rig, const std::vector<Contact>& contacts, double dt = 0.01) {
    // The virtual clock moves on by `dt` before the frame is pushed, and timers that fall due in
    // that gap run first. The tap gaps and the wake delays below are therefore measured in these
    // `dt` values.
    rig.scheduler.advance(dt);
    // `r` stays alive until the push returns, so the pointer handed to the fake module stays valid
    // for the whole delivery.
    auto r = records(contacts);
    rig.module.push(rig.pad, r.data(), static_cast<std::int32_t>(r.size()), 0.0);
    // Draining the main queue here means that whatever the frame handed over has been performed
    // before the caller asserts anything.
    rig.scheduler.runPending();
}

/// One finger on the right edge from y `a` to `b` in 0.01 steps, left down.
void slideRight(ControllerRig& rig, float a, float b) {
    // Counts 0.01 steps between the ends. For 0.3 to 0.45 this gives 15 steps, so there are 16
    // frames at 0.30, 0.31, …, 0.45. `lround` absorbs float error in the division.
    const int steps = static_cast<int>(std::lround(std::fabs(b - a) / 0.01f));
    // The bound is inclusive, so the first frame sits exactly at `a` and the last exactly at `b`.
    // The finger is never lifted.
    for (int i = 0; i <= steps; ++i)
        push(rig, {Contact(1, 4, 0.98f, a + (b - a) * static_cast<float>(i) / static_cast<float>(steps))});
}

// A tap is three frames: the finger lands `gap` after the previous frame, is still there 0.05 s
// later, and an empty frame 0.03 s after that is the lift. The default gap of 0.15 keeps two calls
// close enough to count as a double tap, as the corner tests below rely on.
void tap(ControllerRig& rig, float x, float y, double gap = 0.15) {
    push(rig, {Contact(1, 4, x, y)}, gap);
    push(rig, {Contact(1, 4, x, y)}, 0.05);
    push(rig, {}, 0.03);
}

TEST(VrekControllerStart, StartsTheTrackpadAndRetriesTheTapUntilPermitted) {
    ControllerRig rig;
    // Without trust the controller must start everything except the event tap.
    rig.trust.trusted = false;
    rig.controller.start();
    EXPECT_TRUE(rig.controller.trackpadFound());
    EXPECT_TRUE(rig.controller.builtInTrackpad());
    // The fake module names its device after the pad identifier, and the controller reports that
    // name unchanged.
    EXPECT_EQ(rig.controller.trackpadName(), "Fake touchpad " + std::to_string(rig.pad));
    EXPECT_TRUE(rig.module.isStarted(rig.pad));
    // The power observer is registered exactly once by `start()`.
    EXPECT_EQ(rig.power.observeCalls, 1);
    EXPECT_EQ(rig.tap.createCalls, 0) << "no tap without Accessibility";

    // For the first 3 s the trust is still missing, so any retry that runs finds nothing to
    // install.
    rig.scheduler.advance(3.0);
    EXPECT_EQ(rig.tap.createCalls, 0);
    rig.trust.trusted = true;
    // Within the next 3 s a retry sees the granted trust and installs the guard, which creates the
    // tap once.
    rig.scheduler.advance(3.0);
    EXPECT_TRUE(rig.guard.isInstalled());
    EXPECT_EQ(rig.tap.createCalls, 1);
    // A further 30 s of virtual time would show any retry still firing.
    rig.scheduler.advance(30.0);
    EXPECT_EQ(rig.tap.createCalls, 1) << "the retry stops once installed";
    // Stops the touch source before the rig and its fakes are destroyed.
    rig.touch.stop();
}

TEST(VrekControllerStart, NoTrackpadIsReportedAndTheRestStillWorks) {
    ControllerRig rig;
    // Emptying the fake module leaves `start()` with no pad to find.
    rig.module.reset();
    rig.controller.start();
    EXPECT_FALSE(rig.controller.trackpadFound());
    EXPECT_FALSE(rig.controller.builtInTrackpad());
    EXPECT_EQ(rig.controller.trackpadName(), "");
    // The rig's trust is granted by default, so the guard goes in during `start()` even though no
    // pad was found.
    EXPECT_TRUE(rig.guard.isInstalled()) << "installed at once when permitted";
    // `perform` hands an output straight to the controller, bypassing the touch path. This is how
    // the test shows that actions still work without a pad.
    rig.perform(EdgeOutput::cornerDoubleTap(Corner::topRight));
    EXPECT_TRUE(rig.outputMuted());
}

TEST(VrekControllerStart, WakeRestartsTheTrackpadAfterOneAndAHalfSeconds) {
    ControllerRig rig;
    rig.controller.start();
    // Counts the "start:" entries in the fake module's log; each trackpad start or restart adds
    // one.
    auto starts = [&] {
        const std::string log = rig.module.log();
        std::size_t n = 0;
        for (std::size_t at = log.find("start:"); at != std::string::npos; at = log.find("start:", at + 1))
            ++n;
        return n;
    };
    const std::size_t before = starts();
    rig.power.wake();
    // At 1.49 s the restart is still 0.01 s away, so the count must not change.
    rig.scheduler.advance(1.49);
    EXPECT_EQ(starts(), before);
    // The total is now exactly 1.5 s, which is the moment the delayed restart fires.
    rig.scheduler.advance(0.01);
    EXPECT_GT(starts(), before);
    EXPECT_TRUE(rig.controller.trackpadFound());
    rig.touch.stop();
}

TEST(VrekControllerStart, TheTapAsksTheRecogniser) {
    ControllerRig rig;
    rig.controller.start();
    // Eleven frames up the right edge, which is enough to begin a slide, with the finger left
    // down.
    slideRight(rig, 0.3, 0.4);
    // While the slide runs, the tap's callback answers true for a drag, meaning it is withheld.
    EXPECT_TRUE(rig.tap.deliver(EventTap::EventType::leftMouseDragged))
        << "a drag during a slide is withheld";
    // The empty frame is the lift that ends the slide. After it the same drag passes.
    push(rig, {});
    EXPECT_FALSE(rig.tap.deliver(EventTap::EventType::leftMouseDragged));
    rig.touch.stop();
}

// `frame()` is the touch-thread entry point, called here directly and without `start()`, so only
// the recogniser and the hand-off run. The scheduler's pending count shows when a frame produced
// outputs and queued work for the main queue.
TEST(VrekControllerFrames, FramesWithoutOutputsNeverReachTheMainQueue) {
    ControllerRig rig;
    // An empty frame followed by a finger moving slightly in the middle of the pad gives the
    // recogniser nothing to report.
    rig.controller.frame({});
    rig.controller.frame({Contact(1, 4, 0.5f, 0.5f)});
    rig.controller.frame({Contact(1, 4, 0.52f, 0.5f)});
    EXPECT_EQ(rig.scheduler.pendingCount(), 0u);
    // The lift clears the middle finger, so the next touch is judged afresh.
    rig.controller.frame({});
    rig.controller.frame({Contact(2, 4, 0.98f, 0.3f)});
    // The finger moved 0.1 along the right edge, which starts the slide.
    rig.controller.frame({Contact(2, 4, 0.98f, 0.4f)}); // the slide begins
    EXPECT_EQ(rig.scheduler.pendingCount(), 1u) << "one hand-off for the frame with outputs";
    // Draining now leaves the queue empty, so the next count covers only what follows.
    rig.scheduler.runPending();
    for (int i = 0; i < 20; ++i)
        rig.controller.frame({Contact(2, 4, 0.98f, 0.4f)});
    EXPECT_EQ(rig.scheduler.pendingCount(), 0u) << "a slide held still hands nothing over";
    // Both moving frames produce slide outputs, but the second finds the first's wake still
    // pending and adds its outputs to it.
    rig.controller.frame({Contact(2, 4, 0.98f, 0.45f)});
    rig.controller.frame({Contact(2, 4, 0.98f, 0.5f)});
    EXPECT_EQ(rig.scheduler.pendingCount(), 1u) << "frames waiting together share one wake";
    // The level is read before the drain so the comparison covers both frames' slides.
    const float before = rig.volumeLevel();
    rig.scheduler.runPending();
    EXPECT_GT(rig.volumeLevel(), before) << "both frames' outputs were performed";
}

TEST(VrekControllerFrames, HandedOverFramesArePerformedInTheirOrderWithTheirOwnFineFlag) {
    ControllerRig rig;
    rig.controller.start();
    // Frames arrive faster than the main queue runs: nothing runs until the end.
    rig.controller.frame({Contact(1, 4, 0.98f, 0.3f)});
    // The first frame produced nothing; from here on each frame hands outputs over.
    rig.controller.frame({Contact(1, 4, 0.98f, 0.33f)}); // the slide begins: three outputs
    // The flags are set and cleared before the main queue runs. A fine flag that shows up only on
    // the second performed frame therefore proves the flags are read when each frame is handed
    // over, not when it is performed.
    rig.modifiers.flags = ModifierFlags::shift | ModifierFlags::option;
    rig.controller.frame({Contact(1, 4, 0.98f, 0.45f)}); // fine
    rig.modifiers.flags = 0;
    rig.controller.frame({Contact(1, 4, 0.98f, 0.6f)});
    // Four frames were pushed, but the first produced no outputs, so three frames wait behind the
    // single wake.
    EXPECT_EQ(rig.scheduler.pendingCount(), 1u) << "one wake carries the three frames";
    EXPECT_TRUE(rig.hud.shown.empty()) << "nothing is performed on the touch thread";

    rig.scheduler.runPending();
    EXPECT_TRUE(rig.controller.cursorFrozen());
    std::vector<bool> fine;
    // Collects the fine flag of every level HUD in the order they were shown. One level per
    // handed-over frame gives false, true, false.
    for (const auto& shown : rig.hud.shown)
        if (const auto* level = shown.kind.as<HUDKind::Level>()) fine.push_back(level->fine);
    EXPECT_EQ(fine, (std::vector<bool>{false, true, false}));
    // Each track carries the y of the frame it came from (0.33, 0.45, 0.6), not only the last
    // position.
    ASSERT_EQ(rig.glow.tracks.size(), 3u) << "the glow follows each frame's own position";
    EXPECT_FLOAT_EQ(rig.glow.tracks[0].position, 0.33f);
    EXPECT_FLOAT_EQ(rig.glow.tracks[1].position, 0.45f);
    EXPECT_FLOAT_EQ(rig.glow.tracks[2].position, 0.6f);
    rig.touch.stop();
}

TEST(VrekControllerFrames, SlideMovesTheVolumeAndTheGlowFollowsInTheTargetsColour) {
    ControllerRig rig;
    rig.controller.start();
    slideRight(rig, 0.3, 0.45);
    EXPECT_TRUE(rig.controller.cursorFrozen());
    // The pointer fake records each attach state it was given. A single false means it was
    // detached once when the slide froze the cursor.
    EXPECT_EQ(rig.pointer.calls, std::vector<bool>{false});
    ASSERT_FALSE(rig.volumeWrites().empty());
    // The volume starts from the rig's 0.5, so an upward slide must leave it above that.
    EXPECT_GT(rig.volumeLevel(), 0.5f);
    ASSERT_FALSE(rig.glow.tracks.empty());
    EXPECT_EQ(rig.glow.tracks.back().edge, PadEdge::right);
    EXPECT_FLOAT_EQ(rig.glow.tracks.back().position, 0.45f);
    // The right edge drives volume in the default map, so the glow takes the volume colour.
    EXPECT_EQ(rig.glow.tracks.back().color, ZonePalette::volume);

    // The lift both releases the cursor and ends the glow.
    push(rig, {});
    EXPECT_FALSE(rig.controller.cursorFrozen());
    EXPECT_EQ(rig.glow.log.back(), "end");
    rig.touch.stop();
}

// The fine flag is set only when shift and option are both held, or when precise sliding is on.
// Each case runs in its own rig so the preference and flags cannot leak between cases.
TEST(VrekControllerFrames, ShiftAndOptionMakeTheSlideFine) {
    struct Case {
        std::uint64_t flags;
        bool precise;
        bool fine;
    };
    const Case cases[] = {
        {0, false, false},
        {ModifierFlags::shift, false, false},
        {ModifierFlags::option, false, false},
        {ModifierFlags::shift | ModifierFlags::option, false, true},
        {0, true, true},
    };
    for (const Case& c : cases) {
        ControllerRig rig;
        rig.prefs.setPreciseSliding(c.precise);
        rig.controller.start();
        rig.modifiers.flags = c.flags;
        slideRight(rig, 0.3, 0.5);
        const auto* level = rig.hud.lastLevel();
        ASSERT_NE(level, nullptr) << c.flags;
        EXPECT_EQ(level->fine, c.fine) << c.flags;
        // Every written level must be a whole number of steps. For example, 0.5625 is 9/16, so its
        // remainder by 1/16 is exactly 0. These binary fractions are exact in float and double, so
        // plain equality holds.
        const double quantum = c.fine ? 1.0 / 64 : 1.0 / 16;
        for (float v : rig.volumeWrites())
            EXPECT_EQ(std::fmod(v, quantum), 0.0) << v;
        rig.touch.stop();
    }
}

// A slide starts only when the required modifier is held. Each required modifier is tried with one
// flag value that lets the slide start and one that does not, and the required modifier none
// accepts no flags at all.
TEST(VrekControllerFrames, ARequiredModifierMustBeHeldForASlideToStart) {
    struct Case {
        RequiredModifier required;
        std::uint64_t flags;
        bool slides;
    };
    const Case cases[] = {
        {RequiredModifier::none, 0, true},         {RequiredModifier::fn, 0, false},
        {RequiredModifier::fn, 0x800000, true},    {RequiredModifier::fn, 0x80000, false},
        {RequiredModifier::option, 0x80000, true}, {RequiredModifier::option, 0x800000, false},
    };
    for (const Case& c : cases) {
        ControllerRig rig;
        rig.prefs.setRequiredModifier(c.required);
        rig.controller.start();
        rig.modifiers.flags = c.flags;
        slideRight(rig, 0.3, 0.4);
        // Whether any volume write happened stands in for whether the slide started.
        EXPECT_EQ(!rig.volumeWrites().empty(), c.slides) << c.required.rawValue() << " " << c.flags;
        rig.touch.stop();
    }
}

TEST(VrekControllerFrames, MasterSwitchOffMidSlideEndsItReleasesThePointerAndHidesTheHUD) {
    ControllerRig rig;
    rig.controller.start();
    slideRight(rig, 0.3, 0.4);
    ASSERT_TRUE(rig.controller.cursorFrozen());
    const int hiddenBefore = rig.hud.hidden;

    // Switching off is applied through the main queue, so nothing changes until the drain.
    rig.prefs.setEnabled(false);
    rig.scheduler.runPending();
    EXPECT_FALSE(rig.controller.cursorFrozen());
    // Switching off mid-slide re-attaches the pointer it had detached and hides the HUD once.
    EXPECT_EQ(rig.pointer.calls, (std::vector<bool>{false, true}));
    EXPECT_EQ(rig.hud.hidden, hiddenBefore + 1);

    const auto writes = rig.volumeWrites().size();
    // The finger is still down. The next frame makes the recogniser close the slide, which ends
    // the glow.
    push(rig, {Contact(1, 4, 0.98f, 0.5f)});
    EXPECT_EQ(rig.glow.log.back(), "end") << "the recogniser's closing outputs ended the slide";
    // Further movement writes no level and leaves the pointer alone.
    push(rig, {Contact(1, 4, 0.98f, 0.6f)});
    EXPECT_EQ(rig.volumeWrites().size(), writes) << "no level changes once switched off";
    EXPECT_EQ(rig.pointer.calls.size(), 2u);
    rig.touch.stop();
}

TEST(VrekControllerFrames, CornerDoubleTapRunsItsActionAndPulsesTheGlow) {
    ControllerRig rig;
    // Clearing the top-right triple-tap slot means the double tap has nothing to wait for and runs
    // at once.
    rig.setMap([](GestureMap& m) { m.setCorner(GestureAction(), Corner::topRight, true); });
    rig.controller.start();
    tap(rig, 0.97f, 0.97f);
    tap(rig, 0.97f, 0.97f);
    EXPECT_TRUE(rig.outputMuted()) << "top-right double tap mutes";
    ASSERT_EQ(rig.glow.pulses.size(), 1u);
    EXPECT_EQ(rig.glow.pulses[0].spot, GlowSpot::corner(Corner::topRight));
    // A pulse after an ordinary action lasts 0.6 s.
    EXPECT_EQ(rig.glow.pulses[0].duration, 0.6);
    EXPECT_TRUE(rig.hud.lastLevel()->muted);
    rig.touch.stop();
}

// The top-right corner keeps its default triple tap, so the double tap is held back. A third tap
// in time replaces it.
TEST(VrekControllerFrames, CornerTripleTapOutrunsTheDelayedDoubleTap) {
    ControllerRig rig;
    rig.controller.start();
    // The default map has a triple tap (selection screenshot) on the top-right corner.
    tap(rig, 0.97f, 0.97f);
    tap(rig, 0.97f, 0.97f);
    EXPECT_FALSE(rig.outputMuted()) << "the double tap waits for a possible third";
    tap(rig, 0.97f, 0.97f);
    // Advances well past the double tap's 0.37 s wait, so a double tap that had not been cancelled
    // would have muted by now.
    rig.scheduler.advance(1.0);
    EXPECT_FALSE(rig.outputMuted());
    EXPECT_EQ(rig.keyDowns().size(), 1u) << "the screenshot keys";
    rig.touch.stop();
}

TEST(VrekControllerEndToEnd, ReplayedRightEdgeSlideWritesQuantisedVolumesAndShowsTheLevel) {
    // The replay variables must be set before the `MultitouchSource` below is constructed.
    setenv("SORRELWICK_REPLAY", MT_TEST_DATA "/right-edge-slide.txt", 1);
    setenv("SORRELWICK_REPLAY_PACE", "fast", 1);
    ControllerRig rig;
    MultitouchSource replay(MT_MODULE_PATH);
    // The controller gets the replay source in place of the rig's fake touch source. Every other
    // dependency is one of the rig's fakes.
    VrekController controller({replay, rig.haptics, rig.guard, rig.volume, rig.microphone, rig.display,
                               rig.keyboard, rig.permissions, rig.actions, rig.mediaKeys, rig.prefs, rig.hud,
                               rig.glow, rig.eyeBreak, rig.scheduler, rig.modifiers, rig.power, rig.pointer});
    controller.start();
    ASSERT_TRUE(controller.trackpadFound());

    // The replay thread runs in real time, so the test yields until the device ends or 5 s pass.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (replay.isRunning() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    ASSERT_FALSE(replay.isRunning()) << "the recording did not finish in time";
    replay.stop();
    // These variables belong to the whole process, so they are cleared once the replay has ended.
    unsetenv("SORRELWICK_REPLAY");
    unsetenv("SORRELWICK_REPLAY_PACE");
    // Everything the module thread handed over has waited on the virtual main queue until this
    // drain.
    rig.scheduler.runPending();

    // From y 0.3 to 0.7 with the gain of 5/3: 0.5 + 0.67 runs into the top.
    const auto writes = rig.volumeWrites();
    ASSERT_GE(writes.size(), 2u);
    for (std::size_t i = 0; i < writes.size(); ++i) {
        // Each write must be a whole 1/16 step and higher than the one before, as the finger only
        // moves up.
        EXPECT_EQ(std::fmod(writes[i], 1.0 / 16), 0.0) << writes[i];
        if (i > 0) {
            EXPECT_GT(writes[i], writes[i - 1]);
        }
    }
    // 0.5 + 0.4 × 5/3 ≈ 1.17, so the last write is the clamped top of 1.0.
    EXPECT_EQ(writes.back(), 1.0f);
    ASSERT_NE(rig.hud.lastLevel(), nullptr);
    EXPECT_EQ(*rig.hud.lastLevel(), (HUDKind::Level{EdgeControl::volume, 1.0f, false, false, true}));
    // One level HUD is shown for each write.
    EXPECT_EQ(rig.hud.shown.size(), writes.size());
    ASSERT_FALSE(rig.glow.tracks.empty());
    EXPECT_EQ(rig.glow.log.back(), "end");
    // Detached when the slide began, attached again when it ended.
    EXPECT_EQ(rig.pointer.calls, (std::vector<bool>{false, true}));
}

} // namespace

// Sleep, a restart of the trackpad and a pad that goes away never deliver the lift of the touch in
// progress; each ends it as a lift would, and the next slide works at once.
TEST(VrekControllerInterruptions, EndTheGestureInProgressAsALiftWould) {
    // Each interruption runs against a slide frozen in mid-air, in a fresh rig.
    struct Case {
        const char* name;
        std::function<void(ControllerRig&)> interrupt;
    };
    const Case cases[] = {
        {"sleep", [](ControllerRig& r) { r.power.sleep(); }},
        {"Look again", [](ControllerRig& r) { r.controller.startTrackpad(); }},
        {"restart after waking",
         [](ControllerRig& r) {
             r.power.wake();
             // Advances by exactly the restart delay so the delayed restart fires inside this
             // interruption.
             r.scheduler.advance(VrekController::wakeRestartDelay);
         }},
        {"pad gone",
         [](ControllerRig& r) {
             r.module.unplug(r.pad);
             // The fake module drops the device, but the controller only learns of it through this
             // notification.
             r.controller.inputDevicesChanged();
         }},
    };
    for (const Case& c : cases) {
        ControllerRig rig;
        rig.controller.start();
        slideRight(rig, 0.3, 0.5);
        ASSERT_TRUE(rig.controller.cursorFrozen()) << c.name;
        // Until the interruption, the controller's verdict on frames is that a gesture holds the
        // cursor.
        ASSERT_EQ(rig.controller.frameVerdict(), FrameVerdict::gestureFrozen) << c.name;
        // Clearing the log lets the count below see only the end caused by the interruption.
        rig.glow.log.clear();
        const std::size_t writes = rig.volumeWrites().size();

        c.interrupt(rig);
        rig.scheduler.runPending();
        EXPECT_FALSE(rig.controller.cursorFrozen()) << c.name;
        ASSERT_FALSE(rig.pointer.calls.empty());
        EXPECT_TRUE(rig.pointer.calls.back()) << c.name << ": the pointer is attached again";
        // Exactly one end: the interruption ends the glow, and nothing ends it a second time.
        EXPECT_EQ(std::count(rig.glow.log.begin(), rig.glow.log.end(), "end"), 1) << c.name << ": glow out";
        EXPECT_EQ(rig.controller.frameVerdict(), FrameVerdict::pass) << c.name;
        // The tap answers false for a drag again, matching a controller with no gesture in
        // progress.
        EXPECT_FALSE(rig.tap.deliver(EventTap::EventType::leftMouseDragged))
            << c.name << ": no drag withheld";

        // Only the unplugged case has no pad to slide on, so a fresh device is added and the
        // trackpad started again.
        if (std::string(c.name) == "pad gone") {
            rig.module.reset(); // plugged in again
            rig.pad = rig.module.addDevice(78, true, 0);
            rig.controller.startTrackpad();
        }
        // The same finger identifier comes back somewhere else, as after a restart of the stream.
        slideRight(rig, 0.2, 0.4);
        // More than one new write shows the second slide really moved the level and was not
        // swallowed by state left from the first.
        EXPECT_GT(rig.volumeWrites().size(), writes + 1) << c.name << ": the next slide changes the volume";
        EXPECT_TRUE(rig.controller.cursorFrozen()) << c.name;
        // Lifts the finger so no slide is left running when the source stops.
        push(rig, {});
        rig.touch.stop();
    }
}

TEST(VrekControllerInterruptions, WithNothingInProgressTheyChangeNothing) {
    ControllerRig rig;
    rig.controller.start();
    // A single tap in the middle, followed by a second of virtual time, so any timer it started
    // has finished before the interruptions.
    tap(rig, 0.5, 0.5);
    rig.scheduler.advance(1);
    rig.glow.log.clear();
    rig.power.sleep();
    rig.controller.startTrackpad();
    rig.controller.inputDevicesChanged();
    rig.scheduler.advance(1);
    // With nothing in progress, none of the three interruptions touches the glow, the pointer or
    // the HUD.
    EXPECT_TRUE(rig.glow.log.empty());
    EXPECT_TRUE(rig.pointer.calls.empty());
    EXPECT_TRUE(rig.hud.shown.empty());
    rig.touch.stop();
}

TEST(VrekControllerStart, WhenThePlatformReportsPermissionChangesNoTimerAsks) {
    ControllerRig rig;
    rig.trust.trusted = false;
    // Tells the controller that the platform reports permission changes, so it does not need to
    // poll for them.
    rig.controller.setPermissionChangesReported(true);
    rig.controller.start();
    rig.scheduler.advance(60);
    EXPECT_EQ(rig.tap.createCalls, 0);
    // The trust is queried once during `start()` and then only when the controller is told of a
    // change.
    EXPECT_EQ(rig.trust.queries.size(), 1u) << "asked once at start, then only when told";
    EXPECT_EQ(rig.scheduler.pendingCount(), 0u) << "nothing wakes the idle program";

    // `inputDevicesChanged()` asks for the trust again. While it is still missing, nothing is
    // installed.
    rig.controller.inputDevicesChanged(); // an unrelated change
    EXPECT_FALSE(rig.guard.isInstalled());
    rig.trust.trusted = true; // the pad's device node became readable
    rig.controller.inputDevicesChanged();
    EXPECT_TRUE(rig.guard.isInstalled());
    // A further change after installation must not create a second tap.
    rig.controller.inputDevicesChanged();
    EXPECT_EQ(rig.tap.createCalls, 1);
    rig.touch.stop();
}
