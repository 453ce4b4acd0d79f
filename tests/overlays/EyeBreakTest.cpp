// SPDX-License-Identifier: GPL-3.0-or-later
#include "overlays/EyeBreak.h"

#include "core/VirtualScheduler.h"
#include "model/Preferences.h"
#include "model/PreferencesEffects.h"
#include "overlays/BreakWindowSurface.h"
#include "platform/MemoryDefaultsStore.h"
#include "platform/fake/FakeIdleTime.h"
#include "platform/fake/FakeScreens.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace sorrelwick;

namespace {

/// Break windows that write what happens to them into one shared log, as "<n> show key",
/// "<n> fade 1 1.2", "<n> out" with n the window's number in order of creation.
struct RecordingWindows final : BreakWindowFactory {
    // Each window writes to its owner's shared log with its own number n in front.
    struct Window final : BreakWindowSurface {
        Window(RecordingWindows& owner, int n) : owner(owner), n(n) {}
        void show(bool makeKey) override { owner.write(n, makeKey ? "show key" : "show"); }
        void fadeTo(double alpha, double seconds) override {
            char text[48];
            std::snprintf(text, sizeof text, "fade %g %g", alpha, seconds);
            owner.write(n, text);
        }
        void orderOut() override { owner.write(n, "out"); }
        RecordingWindows& owner;
        int n;
    };
    // The window number is taken after the push, so the first window made is 1, matching the log
    // prefixes.
    std::unique_ptr<BreakWindowSurface> make(const Rect& frame, bool showControls) override {
        made.push_back({frame, showControls});
        return std::make_unique<Window>(*this, static_cast<int>(made.size()));
    }
    void write(int n, const std::string& what) { log.push_back(std::to_string(n) + " " + what); }
    std::vector<std::string> take() { return std::exchange(log, {}); }

    struct Made {
        Rect frame;
        bool showControls;
    };
    std::vector<Made> made;
    std::vector<std::string> log;
};

// Breaks are switched on before start so that start schedules the one-second tick. Every
// dependency is declared before eye, so it exists when eye is built from it.
struct BreakRig {
    BreakRig() {
        prefs.setEyeBreaks(true);
        eye.start();
    }
    VirtualScheduler scheduler{10};
    MemoryDefaultsStore store;
    NoPreferencesEffects effects;
    Preferences prefs{store, effects};
    FakeIdleTime idle{0.0};
    FakeScreens screens = FakeScreens::single(Rect(0, 0, 1440, 900), 70, 25);
    RecordingWindows windows;
    EyeBreak eye{{prefs, idle, scheduler, screens, windows}};
};

// The idle source is static state shared by every EyeBreak. The test installs a local source and
// must set it back to nullptr before returning, or a pointer to the destroyed local would stay
// installed.
TEST(EyeBreak, IdleSecondsComeFromTheInstalledSourceElseZero) {
    EXPECT_EQ(EyeBreak::idleSeconds(), 0.0) << "nothing installed";

    FakeIdleTime idle(42.5);
    EyeBreak::setIdleTime(&idle);
    EXPECT_EQ(EyeBreak::idleSeconds(), 42.5);
    EXPECT_EQ(idle.asked, 1) << "read afresh each time, never cached";
    idle.answer = 0.25;
    EXPECT_EQ(EyeBreak::idleSeconds(), 0.25);

    idle.answer = std::nullopt;
    EXPECT_EQ(EyeBreak::idleSeconds(), 0.0) << "a source that cannot tell counts as no idle time";
    EyeBreak::setIdleTime(nullptr);
    EXPECT_EQ(EyeBreak::idleSeconds(), 0.0);
}

// The default interval is 20 minutes, so 1200 s. At 1199 s there is 1 s left, and the tick at 1200
// s starts a 20 s break. worked stays at 1200 while the break runs.
TEST(EyeBreak, ABreakComesAfterTwentyMinutesOfScreenTime) {
    BreakRig rig;
    rig.scheduler.advance(1199);
    EXPECT_EQ(rig.eye.worked(), 1199);
    EXPECT_EQ(rig.eye.secondsUntilNext(), 1);
    EXPECT_FALSE(rig.eye.isOnBreak());
    rig.scheduler.advance(1);
    EXPECT_TRUE(rig.eye.isOnBreak());
    EXPECT_EQ(rig.eye.remaining(), 20) << "the configured length";
    rig.scheduler.advance(5);
    EXPECT_EQ(rig.eye.worked(), 1200) << "no counting during a break";
}

// The reset threshold behaves as the larger of 120 s and the break length. For a 20 s break, 120
// idle resets and 119 does not. For a 300 s break, 300 resets and 299.5 does not. Without a reset,
// worked reads 101 after 100 s plus one more tick.
TEST(EyeBreak, IdlePausesResetTheCountWhenLongEnough) {
    struct Case {
        std::int64_t breakSeconds;
        double idle;
        bool resets;
    };
    const Case cases[] = {
        {20, 119, false}, {20, 120, true}, {300, 200, false}, {300, 299.5, false}, {300, 300, true},
    };
    for (const Case& c : cases) {
        BreakRig rig;
        rig.prefs.setEyeBreakSeconds(c.breakSeconds);
        rig.scheduler.advance(100);
        rig.idle.answer = c.idle;
        rig.scheduler.advance(1);
        EXPECT_EQ(rig.eye.worked(), c.resets ? 0 : 101) << c.breakSeconds << " " << c.idle;
    }
}

// Switching off stops counting at once, so worked stays at 50. Even 1000 s of idle does not reset
// the count; only restart zeroes it.
TEST(EyeBreak, OffNeitherCountsNorResetsAndSettingChangesRestart) {
    BreakRig rig;
    rig.scheduler.advance(50);
    rig.prefs.setEyeBreaks(false); // through the settings the effect would restart; here directly
    rig.scheduler.advance(10);
    rig.idle.answer = 1000;
    rig.scheduler.advance(10);
    EXPECT_EQ(rig.eye.worked(), 50);
    rig.eye.restart();
    EXPECT_EQ(rig.eye.worked(), 0);
}

// An idle program must not wake once a second for a feature that is off.
TEST(EyeBreak, TheTickRunsOnlyWhileEyeBreaksAreOn) {
    // The single pending item is the one-second tick. After turning breaks off and restarting, one
    // more second drains the queue, and advancing an hour runs nothing.
    BreakRig rig;
    EXPECT_TRUE(rig.eye.isTicking());
    EXPECT_EQ(rig.scheduler.pendingCount(), 1u);

    rig.prefs.setEyeBreaks(false);
    rig.eye.restart(); // what the setting's effect does
    EXPECT_FALSE(rig.eye.isTicking());
    rig.scheduler.advance(1);
    EXPECT_EQ(rig.scheduler.pendingCount(), 0u) << "nothing left to wake the program";
    EXPECT_EQ(rig.scheduler.advance(3600), 0u);

    rig.prefs.setEyeBreaks(true);
    rig.eye.restart();
    // Restarting twice while on still leaves exactly one tick pending, not two.
    rig.eye.restart(); // a second change while on keeps one tick
    EXPECT_EQ(rig.scheduler.pendingCount(), 1u);
    rig.scheduler.advance(30);
    EXPECT_EQ(rig.eye.worked(), 30) << "counting again, once a second";

    // A second EyeBreak built with breaks off schedules no tick, whether restart comes before
    // start or start is called directly. A break asked for with begin(3) still counts down, fades
    // out within 4 s and then leaves nothing pending.
    MemoryDefaultsStore store;
    NoPreferencesEffects effects;
    Preferences off{store, effects};
    off.setEyeBreaks(false);
    VirtualScheduler scheduler;
    EyeBreak eye{{off, rig.idle, scheduler, rig.screens, rig.windows}};
    eye.restart();
    EXPECT_FALSE(eye.isTicking()) << "not before start";
    eye.start();
    EXPECT_FALSE(eye.isTicking()) << "started with the feature off";
    eye.begin(3);
    scheduler.advance(4); // the break and its fade-out
    EXPECT_FALSE(eye.isOnBreak()) << "a break asked for still counts down";
    EXPECT_EQ(scheduler.advance(3600), 0u);
}

// remaining drops by one on each tick, from 6 down to 1. The break is over at 6 s, and the
// screen-time count starts again from 0.
TEST(EyeBreak, CountdownShowsSecondsThenEndsOnTime) {
    BreakRig rig;
    rig.eye.begin(6);
    std::vector<std::int64_t> shown{*rig.eye.remaining()};
    for (int i = 0; i < 5; ++i) {
        rig.scheduler.advance(1);
        shown.push_back(*rig.eye.remaining());
    }
    EXPECT_EQ(shown, (std::vector<std::int64_t>{6, 5, 4, 3, 2, 1}));
    rig.scheduler.advance(1);
    EXPECT_FALSE(rig.eye.isOnBreak()) << "over 6 s after it began";
    EXPECT_EQ(rig.eye.worked(), 0);
}

// Under a minute the text is just the seconds. From 60 up it is m:ss: 605 gives "10:05", and
// nullopt gives "0". A 90 s break shows "1:30" and, 31 s later, "59".
TEST(EyeBreak, CountdownText) {
    EXPECT_EQ(EyeBreak::countdown(90), "1:30");
    EXPECT_EQ(EyeBreak::countdown(45), "45");
    EXPECT_EQ(EyeBreak::countdown(60), "1:00");
    EXPECT_EQ(EyeBreak::countdown(605), "10:05");
    EXPECT_EQ(EyeBreak::countdown(std::nullopt), "0");

    BreakRig rig;
    rig.eye.begin(90);
    EXPECT_EQ(EyeBreak::countdown(rig.eye.remaining()), "1:30");
    rig.scheduler.advance(31);
    EXPECT_EQ(EyeBreak::countdown(rig.eye.remaining()), "59");
}

// begin while a break runs is ignored: remaining is still 30 - 3 = 27, and no second window is
// made.
TEST(EyeBreak, BeginDuringABreakChangesNothing) {
    BreakRig rig;
    rig.eye.begin(30);
    rig.scheduler.advance(3);
    rig.eye.begin(std::nullopt);
    rig.eye.begin(100);
    EXPECT_EQ(rig.eye.remaining(), 27);
    EXPECT_EQ(rig.windows.made.size(), 1u);
}

// After a snooze the next break is 5 minutes of screen time away, or the whole interval if that is
// shorter. For 20 minutes, worked becomes 1200 - 300 = 900. For 3 and 5 minutes it stays 0, with
// 180 s and 300 s to go.
TEST(EyeBreak, SnoozeBringsTheNextBreakFiveMinutesOfScreenTimeCloser) {
    struct Case {
        std::int64_t minutes;
        double worked;
    };
    for (const Case c : {Case{20, 900}, Case{3, 0}, Case{5, 0}}) {
        BreakRig rig;
        rig.prefs.setEyeBreakMinutes(c.minutes);
        rig.eye.begin(std::nullopt);
        rig.eye.snooze();
        EXPECT_FALSE(rig.eye.isOnBreak());
        EXPECT_EQ(rig.eye.worked(), c.worked) << c.minutes;
        EXPECT_EQ(rig.eye.secondsUntilNext(), std::min<double>(300, c.minutes * 60)) << c.minutes;
    }
}

// One window is made per screen, using the full frame. Only the main screen's window, here the
// second, gets controls and is made key. Each window fades in over 1.2 s. end fades each out over
// 0.8 s and empties windowCount at once; the windows go out only after the 0.8 s.
TEST(EyeBreak, OneWindowPerScreenWithControlsOnlyOnTheMainOne) {
    BreakRig rig;
    const ScreenInfo second{Rect(1440, 0, 1920, 1080), Rect(1440, 0, 1920, 1050)};
    rig.screens.list.push_back(second);
    rig.screens.main = second;
    rig.eye.begin(10);
    ASSERT_EQ(rig.windows.made.size(), 2u);
    EXPECT_EQ(rig.windows.made[0].frame, Rect(0, 0, 1440, 900)) << "the full frame";
    EXPECT_FALSE(rig.windows.made[0].showControls);
    EXPECT_TRUE(rig.windows.made[1].showControls);
    EXPECT_EQ(rig.windows.take(),
              (std::vector<std::string>{"1 show", "1 fade 1 1.2", "2 show key", "2 fade 1 1.2"}));
    EXPECT_EQ(rig.eye.windowCount(), 2u);

    rig.eye.end();
    EXPECT_EQ(rig.windows.take(), (std::vector<std::string>{"1 fade 0 0.8", "2 fade 0 0.8"}));
    EXPECT_EQ(rig.eye.windowCount(), 0u);
    rig.scheduler.advance(0.8);
    EXPECT_EQ(rig.windows.take(), (std::vector<std::string>{"1 out", "2 out"}));
}

// A break begun 0.3 s into the fade-out makes window 2 at once. Window 1 is still ordered out at
// 0.3 + 0.5 = 0.8 s.
TEST(EyeBreak, ANewBreakDuringTheFadeShowsAtOnceAndTheOldWindowsStillGo) {
    BreakRig rig;
    rig.eye.begin(10);
    rig.eye.end();
    rig.scheduler.advance(0.3);
    rig.windows.take();
    rig.eye.begin(10);
    EXPECT_EQ(rig.windows.take(), (std::vector<std::string>{"2 show key", "2 fade 1 1.2"}));
    rig.scheduler.advance(0.5);
    EXPECT_EQ(rig.windows.take(), std::vector<std::string>{"1 out"});
    EXPECT_TRUE(rig.eye.isOnBreak());
}

// willChange fires before each tick stores the new count, so the handler reads 0 on the first tick
// and 1 on the second.
TEST(EyeBreak, ChangesAreAnnouncedBeforeTheyAreStored) {
    BreakRig rig;
    std::vector<double> seen;
    rig.eye.willChange.connect([&] { seen.push_back(rig.eye.worked()); });
    rig.scheduler.advance(2);
    EXPECT_EQ(seen, (std::vector<double>{0, 1}));
}

} // namespace
