// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/qt/QtScheduler.h"

#include "QtWait.h"

#include <QMenu>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

using namespace sorrelwick;
using sorrelwick::testing::processUntil;

// The closure posted from the other thread is queued after 2 and before 4 because join returns
// before 4 is posted, so the expected order is the order in which the posts happened, whatever
// thread made them.
TEST(QtScheduler, AsyncRunsInOrderOnTheMainThreadAlsoWhenPostedFromAnother) {
    QtScheduler scheduler;
    std::vector<int> ran;
    bool onMainThread = false;
    scheduler.async([&] { ran.push_back(1); });
    scheduler.async([&] { ran.push_back(2); });
    std::thread other([&] {
        scheduler.async([&] {
            onMainThread = QThread::currentThread() == QCoreApplication::instance()->thread();
            ran.push_back(3);
        });
    });
    other.join();
    scheduler.async([&] { ran.push_back(4); });
    // Checked before any event processing, so all four closures must still be waiting in the queue
    // rather than run by async itself.
    EXPECT_TRUE(ran.empty()) << "async never runs inside the caller";
    ASSERT_TRUE(processUntil([&] { return ran.size() == 4; }));
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_TRUE(onMainThread);
}

TEST(QtScheduler, DelayedWorkNeverRunsEarlyAndCancelledWorkNeverRuns) {
    QtScheduler scheduler;
    // The 0.05-second delay is measured against this reading; the 1e-6 slack below allows only
    // floating-point rounding, so a run even a few microseconds early fails.
    const double scheduledAt = scheduler.uptime();
    double ranAt = -1;
    bool cancelledRan = false, lateRan = false;
    WorkItem cancelled = scheduler.after(0.01, [&] { cancelledRan = true; });
    scheduler.after(0.05, [&] { ranAt = scheduler.uptime(); });
    scheduler.after(0.08, [&] { lateRan = true; });
    // Cancelled before the event loop gets a turn, so the 0.01 item, which is due first, must be
    // dropped even though its time passes.
    cancelled.cancel();
    EXPECT_TRUE(cancelled.isCancelled());
    // Waiting for the 0.08 item means both earlier deadlines are already past when the checks
    // below run.
    ASSERT_TRUE(processUntil([&] { return lateRan; }));
    EXPECT_GE(ranAt, scheduledAt + 0.05 - 1e-6);
    EXPECT_FALSE(cancelledRan);
}

TEST(QtScheduler, RepeatingTimerKeepsFiringWhileAMenuIsOpen) {
    QtScheduler scheduler;
    QMenu menu;
    menu.addAction(QStringLiteral("Item"));
    int duringMenu = 0;
    // Ticks only count while the menu is visible, so ticks before exec shows it do not count;
    // reaching three proves the timer fired inside the menu's modal exec loop, and the third tick
    // closes the menu.
    Timer timer = scheduler.every(0.01, [&] {
        if (!menu.isVisible()) return;
        if (++duringMenu == 3) menu.close();
    });
    QTimer::singleShot(10000, &menu, &QMenu::close); // never hang the suite
    menu.exec(QPoint(10, 10));
    // Stopped after exec returns so that no later tick reaches the captured locals once the test
    // returns.
    timer.invalidate();
    EXPECT_GE(duringMenu, 3) << "the timer stopped in the menu's own event loop";
}

TEST(QtScheduler, AnInvalidatedTimerStopsFiring) {
    QtScheduler scheduler;
    int fired = 0;
    bool done = false;
    // Declared before it is assigned so the callback can capture it by reference and invalidate
    // its own timer from inside a tick.
    Timer timer;
    timer = scheduler.every(0.005, [&] {
        if (++fired == 3) timer.invalidate();
    });
    EXPECT_TRUE(timer.isValid());
    // 0.1 s leaves room for about twenty 5 ms ticks, so a tick after the third would push fired
    // past 3.
    scheduler.after(0.1, [&] { done = true; });
    ASSERT_TRUE(processUntil([&] { return done; }));
    EXPECT_EQ(fired, 3);
    EXPECT_FALSE(timer.isValid());
}

// The scheduler is destroyed before any event processing, so all three kinds of pending work must
// be dropped with it; the second scheduler's 0.05 s item gives the event loop time in which a
// leftover item would run.
TEST(QtScheduler, WorkStillPendingWhenTheSchedulerGoesNeverRuns) {
    bool ran = false;
    {
        QtScheduler scheduler;
        scheduler.async([&] { ran = true; });
        scheduler.after(0.005, [&] { ran = true; });
        scheduler.every(0.005, [&] { ran = true; });
    }
    QtScheduler other;
    bool done = false;
    other.after(0.05, [&] { done = true; });
    ASSERT_TRUE(processUntil([&] { return done; }));
    EXPECT_FALSE(ran);
}

TEST(QtScheduler, UptimeIsTheMonotonicClock) {
    QtScheduler scheduler;
    const double steady =
        std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    const double a = scheduler.uptime();
    const double b = scheduler.uptime();
    EXPECT_LE(a, b);
    // The tolerance is one second, so this holds only if uptime counts from the same epoch as
    // steady_clock.
    EXPECT_NEAR(a, steady, 1.0);
}

TEST(QtScheduler, AWakeupFoldsSignalsFromAnyThreadIntoOneRunOnTheMainThread) {
    QtScheduler scheduler;
    int runs = 0;
    bool onMainThread = false;
    auto wakeup = scheduler.makeWakeup([&] {
        ++runs;
        onMainThread = QThread::currentThread() == QCoreApplication::instance()->thread();
    });
    // All 100 signals arrive before the main thread processes any events, so they must fold into a
    // single run.
    std::thread other([&] {
        for (int i = 0; i < 100; ++i)
            wakeup->signal();
    });
    other.join();
    EXPECT_EQ(runs, 0) << "never inside the caller";
    ASSERT_TRUE(processUntil([&] { return runs == 1; }));
    // The predicate never holds, so this only pumps events for 0.1 s, long enough for an extra run
    // to show.
    processUntil([] { return false; }, 0.1);
    EXPECT_EQ(runs, 1) << "the signals before the run fold into it";
    EXPECT_TRUE(onMainThread);

    wakeup->signal();
    ASSERT_TRUE(processUntil([&] { return runs == 2; })) << "a signal after a run brings another";

    bool ranAfterGoing = false;
    auto gone = scheduler.makeWakeup([&] { ranAfterGoing = true; });
    gone->signal();
    // Dropping the handle while its run is still queued must stop the run.
    gone.reset();
    processUntil([] { return false; }, 0.1);
    EXPECT_FALSE(ranAfterGoing) << "a run still queued when the wakeup goes never happens";
}
