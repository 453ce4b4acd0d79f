// SPDX-License-Identifier: GPL-3.0-or-later
#include "diagnostics/GlowSequence.h"

#include "Lines.h"
#include "core/VirtualScheduler.h"
#include "engine/GlowFeedback.h"
#include "overlays/EdgeGlow.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

using namespace sorrelwick;

namespace {

/// Every call the script makes on the glow, with the virtual time it was made at.
struct RecordingGlow final : GlowFeedback {
    // One recorded call: the virtual uptime at which it was made, its kind, and whichever of spot,
    // position, colour and duration that kind passes; end and hideNow record none of them.
    struct Call {
        double at;
        std::string what; // "track", "end", "pulse"
        std::optional<GlowSpot> spot;
        std::optional<float> position;
        Color color;
        double duration = 0;
    };

    // Keeps the scheduler by reference, so the scheduler must outlive the glow; in GlowRun the
    // scheduler is declared first.
    explicit RecordingGlow(const Scheduler& clock) : clock(clock) {}
    void track(PadEdge edge, float position, Color color) override {
        calls.push_back({clock.uptime(), "track", GlowSpot::edge(edge), position, color});
    }
    void end() override { calls.push_back({clock.uptime(), "end", std::nullopt, std::nullopt, {}}); }
    void pulse(GlowSpot spot, Color color, std::optional<float> position, double duration) override {
        calls.push_back({clock.uptime(), "pulse", spot, position, color, duration});
    }
    void hideNow() override { calls.push_back({clock.uptime(), "hideNow", std::nullopt, std::nullopt, {}}); }

    const Scheduler& clock;
    std::vector<Call> calls;
};

// Starts the sequence with the recording glow, a window-number callback that counts its calls and
// always returns the same number, the virtual scheduler, a text stream for the markers, and an end
// callback that records the uptime when it is called.
struct GlowRun {
    VirtualScheduler scheduler;
    RecordingGlow glow{scheduler};
    std::ostringstream out;
    int numberAsked = 0;
    std::vector<double> ended;

    // Members are built in declaration order, so the scheduler, glow and stream all exist before
    // start receives them.
    GlowRun() {
        GlowSequence::start(GlowSequence::Ports{glow,
                                                [this] {
                                                    ++numberAsked;
                                                    return std::uint64_t{0x2a00007};
                                                },
                                                scheduler, out,
                                                [this] { ended.push_back(scheduler.uptime()); }});
    }
};

} // namespace

// Markers are expected at 0, 7, 14 and 17 seconds and the end callback at 18. Each step also
// checks just before the next change, at 6.99, 13.99, 16.99 and 17.99, so that nothing comes
// early.
TEST(GlowSequence, MarkersComeAtTheirTimesAndTheProcessEndsAt18Seconds) {
    GlowRun run;
    const std::string window = std::to_string(0x2a00007);
    struct Step {
        double until;
        std::vector<std::string> lines;
        bool ended;
    };
    const Step steps[] = {
        {0.0, {"GLOW-WINDOW " + window, "A-SLIDING"}, false},
        {6.99, {"GLOW-WINDOW " + window, "A-SLIDING"}, false},
        {7.0, {"GLOW-WINDOW " + window, "A-SLIDING", "B-IDLE"}, false},
        {13.99, {"GLOW-WINDOW " + window, "A-SLIDING", "B-IDLE"}, false},
        {14.0, {"GLOW-WINDOW " + window, "A-SLIDING", "B-IDLE", "C-CORNER " + window}, false},
        {16.99, {"GLOW-WINDOW " + window, "A-SLIDING", "B-IDLE", "C-CORNER " + window}, false},
        {17.0,
         {"GLOW-WINDOW " + window, "A-SLIDING", "B-IDLE", "C-CORNER " + window, "D-TOP " + window},
         false},
        {17.99,
         {"GLOW-WINDOW " + window, "A-SLIDING", "B-IDLE", "C-CORNER " + window, "D-TOP " + window},
         false},
        {18.0,
         {"GLOW-WINDOW " + window, "A-SLIDING", "B-IDLE", "C-CORNER " + window, "D-TOP " + window},
         true},
    };
    // Advances by the difference from the current uptime, so step.until is an absolute time; from
    // 6.99 to 7.0, for example, the step is 0.01.
    for (const Step& step : steps) {
        run.scheduler.advance(step.until - run.scheduler.uptime());
        EXPECT_EQ(lines(run.out.str()), step.lines) << "at " << step.until;
        EXPECT_EQ(!run.ended.empty(), step.ended) << "at " << step.until;
    }
    // GLOW-WINDOW, C-CORNER and D-TOP each carry the window number, asked for anew each time. A
    // further 60 seconds must add no line and no second end, and leave no work scheduled.
    EXPECT_EQ(run.numberAsked, 3) << "the window number is written three times, asked each time";
    run.scheduler.advance(60);
    EXPECT_EQ(run.ended.size(), 1u);
    EXPECT_EQ(lines(run.out.str()).size(), 5u);
    EXPECT_EQ(run.scheduler.pendingCount(), 0u) << "the tick timer was stopped";
}

// Expected calls: an opening track at the right edge's middle, one track per tick up to 7 s, then
// end at 7, a corner pulse at 14 and a top-edge track at 17.
TEST(GlowSequence, SlidesTheRightEdgeEverySixtiethThenIdlesFlashesTheCornerAndLightsTheTop) {
    GlowRun run;
    run.scheduler.advance(18);
    const auto& calls = run.glow.calls;
    ASSERT_FALSE(calls.empty());

    // The first light: the right edge's middle, before any tick.
    EXPECT_EQ(calls[0].at, 0.0);
    EXPECT_EQ(calls[0].what, "track");
    EXPECT_EQ(calls[0].spot, GlowSpot::edge(PadEdge::right));
    EXPECT_EQ(calls[0].position, 0.5f);
    EXPECT_EQ(calls[0].color, EdgeGlow::volume);

    // The ticks: the clock gains 1/60 each time and the glow follows 0.55 + 0.3 sin(1.5 t).
    double clock = 0;
    std::size_t i = 1;
    for (; i < calls.size() && calls[i].what == "track"; ++i) {
        clock += 1.0 / 60.0;
        EXPECT_NEAR(calls[i].at, clock, 1e-9);
        EXPECT_EQ(calls[i].spot, GlowSpot::edge(PadEdge::right));
        EXPECT_EQ(calls[i].position, static_cast<float>(0.55 + 0.3 * std::sin(1.5 * clock))) << "tick " << i;
        EXPECT_GE(*calls[i].position, 0.25f);
        EXPECT_LE(*calls[i].position, 0.85f);
        EXPECT_EQ(calls[i].color, EdgeGlow::volume);
    }
    // Seven seconds at 60 ticks a second give 420. Either 419 or 420 is allowed, depending on
    // whether the tick due at 7 s runs before the 7-second step.
    const std::size_t ticks = i - 1;
    EXPECT_GE(ticks, 419u);
    EXPECT_LE(ticks, 420u) << "no tick after the 7-second step";

    // After the ticks exactly three calls follow: end, the corner pulse and the top-edge track.
    ASSERT_EQ(calls.size(), i + 3);
    EXPECT_EQ(calls[i].what, "end");
    EXPECT_DOUBLE_EQ(calls[i].at, 7.0);

    const auto& corner = calls[i + 1];
    EXPECT_EQ(corner.what, "pulse");
    EXPECT_DOUBLE_EQ(corner.at, 14.0);
    EXPECT_EQ(corner.spot, GlowSpot::corner(Corner::topRight));
    EXPECT_EQ(corner.color, EdgeGlow::corner);
    EXPECT_EQ(corner.position, std::nullopt);
    // The corner pulse carries no position and lasts 0.6 s.
    EXPECT_DOUBLE_EQ(corner.duration, 0.6);

    const auto& top = calls[i + 2];
    EXPECT_EQ(top.what, "track");
    EXPECT_DOUBLE_EQ(top.at, 17.0);
    EXPECT_EQ(top.spot, GlowSpot::edge(PadEdge::top));
    EXPECT_EQ(top.position, 0.3f);
    EXPECT_EQ(top.color, EdgeGlow::keyboard);
    EXPECT_EQ(run.ended, std::vector<double>{18.0}) << "the top edge still shows when the process ends";
}

// 0.55 ± 0.3 spans 0.25 to 0.85. sin(1.5 t) peaks at t = π/3, where 1.5 t = π/2, bottoms out at t
// = π, where 1.5 t = 3π/2, and is back at 0.55 after one period of 2π/1.5.
TEST(GlowSequence, SlidePositionSwingsBetweenAQuarterAndEightyFiveHundredthsOfTheEdge) {
    struct Case {
        double clock;
        float position;
    };
    const double pi = std::acos(-1.0);
    const Case cases[] = {
        {0, 0.55f},
        {pi / 3, 0.85f},
        {pi, 0.25f},
        {2 * pi / 1.5, 0.55f},
        {1.0, static_cast<float>(0.55 + 0.3 * std::sin(1.5))},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(GlowSequence::slidePosition(c.clock), c.position, 1e-6) << c.clock;
}
