// SPDX-License-Identifier: GPL-3.0-or-later
#include "recogniser/TapCounter.h"
#include "recogniser/TransitionFault.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace sorrelwick;

namespace {

const TapCounter::Zone topRight{Corner::topRight};
const TapCounter::Zone topLeft{Corner::topLeft};
// A default-constructed zone stands for the bottom band, separate from both corners.
const TapCounter::Zone bottomBand{};

} // namespace

// Each case starts a fresh counter. count returns the length of the run in that zone and lastLift
// returns the time just passed; a tap exactly one window after the last one counts 1 again, so the
// window excludes its end, and a tap at 0.5 after 1.0 still counts 2.
TEST(TapCounter, CountsQuickTapsPerZone) {
    struct Tap {
        TapCounter::Zone zone;
        double at;
        int count;
    };
    const struct {
        const char* name;
        std::vector<Tap> taps;
    } cases[] = {
        {"a run in one corner",
         {{topRight, 1.0, 1}, {topRight, 1.2, 2}, {topRight, 1.4, 3}, {topRight, 1.6, 4}}},
        {"the window is strict", {{topRight, 1.0, 1}, {topRight, 1.0 + TapCounter::window, 1}}},
        {"another corner starts over", {{topRight, 1.0, 1}, {topLeft, 1.1, 1}, {topLeft, 1.2, 2}}},
        {"the bottom band is its own zone", {{bottomBand, 1.0, 1}, {topRight, 1.1, 1}, {bottomBand, 1.2, 1}}},
        {"time running backwards still counts", {{bottomBand, 1.0, 1}, {bottomBand, 0.5, 2}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TapCounter taps;
        for (const Tap& tap : c.taps) {
            EXPECT_EQ(taps.count(tap.zone, tap.at), tap.count) << "at " << tap.at;
            EXPECT_EQ(taps.lastLift(), tap.at);
        }
    }
}

TEST(TapCounter, RestartEndsTheRunButKeepsTheLastLift) {
    TapCounter taps;
    // The initial lastLift sits below -1, so a press early after start-up is not read as following
    // a tap.
    EXPECT_LT(taps.lastLift(), -1.0) << "no press near start-up follows a tap";
    taps.count(topRight, 2.0);
    taps.count(topRight, 2.1);
    // restart ends the run but keeps 2.1, so a tap 0.1 s later starts over at 1.
    taps.restart();
    EXPECT_EQ(taps.lastLift(), 2.1);
    EXPECT_EQ(taps.count(topRight, 2.2), 1);
}

TEST(TransitionFault, IsWrittenOnceAndCountedEveryTime) {
    const auto before = transitionFaultCount();
    ::testing::internal::CaptureStderr();
    reportTransitionFault("sliding", "land");
    reportTransitionFault("idle", "lift");
    const std::string written = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(transitionFaultCount(), before + 2);
    // Only the first report in the process writes a line, while the count grows on every report;
    // the expected text depends on whether any earlier test in this process already reported.
    if (before == 0) {
        EXPECT_EQ(written, "Sorrelwick: recogniser bug: frame event \"land\" in phase \"sliding\"\n");
    } else {
        EXPECT_EQ(written, "") << "an earlier report in this process already wrote the line";
    }
}
