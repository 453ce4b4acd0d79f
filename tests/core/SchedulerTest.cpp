// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/Signal.h"
#include "core/VirtualScheduler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace sorrelwick;

// Timeline: the async task runs at time 0, so advance(0.1) reports one item run. advance(0.4)
// reaches 0.5 and runs a at 0.2, then b and c, both due at 0.5, in the order they were added; b
// reads uptime 0.5 while it runs.
TEST(VirtualScheduler, RunsDueWorkInTimeOrderThenInsertionOrder) {
    VirtualScheduler s;
    std::vector<std::string> log;
    s.after(0.5, [&] { log.push_back("b@" + std::to_string(s.uptime())); });
    s.after(0.2, [&] { log.push_back("a"); });
    s.after(0.5, [&] { log.push_back("c"); });
    s.async([&] { log.push_back("now"); });

    EXPECT_EQ(s.advance(0.1), 1u);
    EXPECT_EQ(log, (std::vector<std::string>{"now"}));
    s.advance(0.4);
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[1], "a");
    EXPECT_EQ(log[2], "b@0.500000");
    EXPECT_EQ(log[3], "c");
    EXPECT_DOUBLE_EQ(s.uptime(), 0.5);
}

// The WorkItem returned by after lets the caller cancel. Once cancelled, the task does not run
// even two seconds later, and nothing is left pending.
TEST(VirtualScheduler, CancelledWorkNeverRuns) {
    VirtualScheduler s;
    int runs = 0;
    WorkItem item = s.after(1.0, [&] { ++runs; });
    item.cancel();
    s.advance(2.0);
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(s.pendingCount(), 0u);
}

// Work added by a running task at 0.1 with delay 0.3 is due at 0.4, still inside the 1.0 advance,
// so the same advance runs it with uptime 0.4.
TEST(VirtualScheduler, WorkScheduledWhileRunningRunsWhenDueInsideTheSameAdvance) {
    VirtualScheduler s;
    std::vector<double> times;
    s.after(0.1, [&] {
        times.push_back(s.uptime());
        s.after(0.3, [&] { times.push_back(s.uptime()); });
    });
    s.advance(1.0);
    ASSERT_EQ(times.size(), 2u);
    EXPECT_DOUBLE_EQ(times[0], 0.1);
    EXPECT_DOUBLE_EQ(times[1], 0.4);
}

// advance(3.5) passes 1, 2 and 3, giving three ticks; the timer stays valid while it repeats, and
// after invalidate five more seconds add no tick.
TEST(VirtualScheduler, RepeatingTimerFiresEachIntervalUntilInvalidated) {
    VirtualScheduler s;
    int ticks = 0;
    Timer t = s.every(1.0, [&] { ++ticks; });
    s.advance(3.5);
    EXPECT_EQ(ticks, 3);
    EXPECT_TRUE(t.isValid());
    t.invalidate();
    s.advance(5);
    EXPECT_EQ(ticks, 3);
}

// The handle is assigned before any tick, so the task can reach t through the capture; the second
// tick invalidates it and the remaining eight seconds fire nothing.
TEST(VirtualScheduler, TimerMayInvalidateItselfFromItsOwnTask) {
    VirtualScheduler s;
    int ticks = 0;
    Timer t;
    t = s.every(1.0, [&] {
        if (++ticks == 2) t.invalidate();
    });
    s.advance(10);
    EXPECT_EQ(ticks, 2);
}

// Slots run in connection order, giving 1 then 10; after a is disconnected only the second slot
// remains, so 2 arrives as 20.
TEST(Signal, DeliversToEveryConnectedSlotAndStopsAfterDisconnect) {
    Signal<int> sig;
    std::vector<int> got;
    auto a = sig.connect([&](int v) { got.push_back(v); });
    sig.connect([&](int v) { got.push_back(v * 10); });
    sig(1);
    sig.disconnect(a);
    sig(2);
    EXPECT_EQ(got, (std::vector<int>{1, 10, 20}));
}

// first moves into kept while second is destroyed at the end of the block, so 2 reaches only kept.
// After kept.reset nothing is connected, 3 is lost and size is 0.
TEST(Signal, AScopedConnectionEndsWithItsOwnerAndMovesWithIt) {
    Signal<int> sig;
    std::vector<int> got;
    Signal<int>::Scoped kept;
    {
        auto first = sig.connectScoped([&](int v) { got.push_back(v); });
        auto second = sig.connectScoped([&](int v) { got.push_back(v * 10); });
        kept = std::move(first); // the moved-from handle no longer owns the slot
        sig(1);
    }
    sig(2);
    kept.reset();
    sig(3);
    EXPECT_EQ(got, (std::vector<int>{1, 10, 2}));
    EXPECT_EQ(sig.size(), 0u);
}

// The copy takes sig's slots as its own. Resetting alsoReset before copy(2) still lets the copy
// deliver 20, and both handles are reset again after both signals have been destroyed.
TEST(Signal, AScopedConnectionMayOutliveItsSignal) {
    // An observer torn down after the object it watches, as a view is after its model.
    std::vector<int> got;
    Signal<int>::Scoped outlives;
    Signal<int>::Scoped alsoReset;
    {
        Signal<int> sig;
        outlives = sig.connectScoped([&](int v) { got.push_back(v); });
        alsoReset = sig.connectScoped([&](int v) { got.push_back(v * 10); });
        Signal<int> copy = sig;
        sig(1);
        alsoReset.reset();
        copy(2); // a copy keeps its own slots
    }
    alsoReset.reset();
    EXPECT_EQ(got, (std::vector<int>{1, 10, 2, 20}));
}

// Two signals made before runPending add a single queued run, placed between before and after, so
// three items are pending. After it runs, a new signal queues it again. A run still queued when
// the wakeup is destroyed is dropped, and runPending reports 0.
TEST(VirtualScheduler, AWakeupRunsOnceForTheSignalsBeforeItInOrderWithOtherWork) {
    VirtualScheduler scheduler;
    std::vector<std::string> ran;
    auto wakeup = scheduler.makeWakeup([&] { ran.push_back("wake"); });
    scheduler.async([&] { ran.push_back("before"); });
    wakeup->signal();
    wakeup->signal();
    scheduler.async([&] { ran.push_back("after"); });
    EXPECT_EQ(scheduler.pendingCount(), 3u);
    scheduler.runPending();
    EXPECT_EQ(ran, (std::vector<std::string>{"before", "wake", "after"}));
    wakeup->signal();
    scheduler.runPending();
    EXPECT_EQ(ran.size(), 4u);

    wakeup->signal();
    wakeup.reset();
    EXPECT_EQ(scheduler.runPending(), 0u) << "a run still queued when the wakeup goes never happens";
}
