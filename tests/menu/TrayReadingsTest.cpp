// SPDX-License-Identifier: GPL-3.0-or-later
#include "menu/TrayReadings.h"

#include "core/VirtualScheduler.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace sorrelwick;

namespace {

// The read callback logs the virtual time of each read and then runs an optional hook, which lets
// a test report a change from inside a read.
struct Rig {
    VirtualScheduler scheduler;
    std::vector<double> reads;
    std::function<void()> duringRead;
    // readings is declared last, so the scheduler and the log exist before it is built and outlive
    // it when the rig is destroyed.
    TrayReadings readings{scheduler, [this] {
                              reads.push_back(scheduler.uptime());
                              if (duringRead) duringRead();
                          }};
};

} // namespace

TEST(TrayReadings, AChangeIsFollowedByAFewReadsFurtherAndFurtherApartThenNone) {
    Rig r;
    r.scheduler.advance(600);
    EXPECT_TRUE(r.reads.empty()) << "a quiet tray is never read";
    // After one change at 600 s, read i lands at 600 + delays[i]. The delays are offsets from the
    // change, not gaps between reads.
    r.readings.changed();
    r.scheduler.advance(3600);
    ASSERT_EQ(r.reads.size(), TrayReadings::delays.size());
    for (std::size_t i = 0; i < r.reads.size(); ++i)
        EXPECT_DOUBLE_EQ(r.reads[i], 600 + TrayReadings::delays[i]);
    EXPECT_FALSE(r.readings.pending());
    // After the last read nothing is left scheduled.
    EXPECT_EQ(r.scheduler.pendingCount(), 0u);
}

TEST(TrayReadings, AChangeDuringTheReadsStartsThemOverAndABurstCountsOnce) {
    Rig r;
    r.readings.changed();
    r.scheduler.advance(1.0); // the first two reads
    ASSERT_EQ(r.reads.size(), 2u);
    // A tray laying the icon out reports several moves at once.
    r.readings.changed();
    r.readings.changed();
    r.readings.changed();
    // The three changes at 1.0 s replace the remaining reads with a single new series measured
    // from 1.0 s.
    r.scheduler.advance(3600);
    ASSERT_EQ(r.reads.size(), 2 + TrayReadings::delays.size());
    for (std::size_t i = 0; i < TrayReadings::delays.size(); ++i)
        EXPECT_DOUBLE_EQ(r.reads[2 + i], 1.0 + TrayReadings::delays[i]);
}

TEST(TrayReadings, AReadThatFindsAChangeStartsOverInsteadOfGoingOn) {
    Rig r;
    int changes = 1;
    r.duringRead = [&] {
        if (changes-- > 0) r.readings.changed();
    };
    r.readings.changed();
    r.scheduler.advance(3600);
    // The first read (at 0.05 s) found news: the reads start over from it.
    ASSERT_EQ(r.reads.size(), 1 + TrayReadings::delays.size());
    // With d as the first delay, the read at d reports a change. The next read therefore lands at
    // d + d, and the last at d plus the final delay.
    EXPECT_DOUBLE_EQ(r.reads[1], TrayReadings::delays[0] * 2);
    EXPECT_DOUBLE_EQ(r.reads.back(), TrayReadings::delays[0] + TrayReadings::delays.back());
}

TEST(TrayReadings, NothingIsReadOnceTheyAreGone) {
    VirtualScheduler scheduler;
    int reads = 0;
    {
        // The readings object is destroyed at the end of this block, after one read. The hour that
        // follows runs none of its remaining reads.
        TrayReadings readings(scheduler, [&] { ++reads; });
        readings.changed();
        scheduler.advance(0.1);
    }
    scheduler.advance(3600);
    EXPECT_EQ(reads, 1);
}
