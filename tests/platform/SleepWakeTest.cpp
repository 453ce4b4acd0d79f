// SPDX-License-Identifier: GPL-3.0-or-later
// Sleep and wake from the login manager's PrepareForSleep signal on a private message bus.

#include "PrivateBus.h"
#include "TempDir.h"
#include "core/VirtualScheduler.h"
#include "platform/linux/bus/LogindSleepWake.h"

#include <gtest/gtest.h>
#include <systemd/sd-bus.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace sorrelwick {
namespace {

using testing::PrivateBus;
using testing::TempDir;
using Clock = std::chrono::steady_clock;

/// Plays the login manager: owns its name and emits the signal when told.
class LoginManager {
public:
    // Connects as an ordinary client to the given bus and claims the well-known name
    // org.freedesktop.login1, so the signal comes from that name's owner. ok_ is true only when
    // both the start and the name request succeed.
    explicit LoginManager(const std::string& address) {
        sd_bus_new(&bus_);
        sd_bus_set_address(bus_, address.c_str());
        sd_bus_set_bus_client(bus_, 1);
        ok_ = sd_bus_start(bus_) >= 0 && sd_bus_request_name(bus_, "org.freedesktop.login1", 0) >= 0;
    }
    // Sends anything still queued, then closes the connection and drops the reference.
    ~LoginManager() { sd_bus_flush_close_unref(bus_); }
    bool ok() const { return ok_; }
    void prepareForSleep(bool start) {
        // The boolean argument is true when going to sleep and false on waking. It is passed as
        // int because sd-bus reads a "b" argument from the variadic list as an int.
        sd_bus_emit_signal(bus_, "/org/freedesktop/login1", "org.freedesktop.login1.Manager",
                           "PrepareForSleep", "b", static_cast<int>(start));
        // Pushes the signal out now, before the test starts polling for it.
        sd_bus_flush(bus_);
    }

private:
    sd_bus* bus_ = nullptr;
    bool ok_ = false;
};

/// Runs the main queue until `done` or 5 s have passed.
template <class Done>
bool runUntil(VirtualScheduler& scheduler, Done done) {
    // Each pass runs the work queued for the main queue, then sleeps 5 ms so the listener's own
    // thread can progress. It returns a fresh done(), so a condition that turns true on the last
    // pass still counts.
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    while (!done() && Clock::now() < deadline) {
        scheduler.runPending();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return done();
}

TEST(LogindSleepWake, PrepareForSleepReachesTheMainQueueAsSleepThenWake) {
    if (!PrivateBus::installed())
        GTEST_SKIP() << "dbus-daemon is not installed (scripts/deps.sh installs it)";
    TempDir dir;
    PrivateBus bus(dir);
    if (!bus.start()) GTEST_SKIP() << "the private message bus did not start";
    LoginManager manager(bus.address());
    ASSERT_TRUE(manager.ok());

    VirtualScheduler scheduler;
    std::vector<std::string> heard; // touched on the main queue only
    LogindSleepWake power(scheduler, bus.address());
    power.observe([&] { heard.push_back("sleep"); }, [&] { heard.push_back("wake"); });
    // Signals emitted before the listener has subscribed would not be delivered, so nothing is
    // sent until it reports that it is listening.
    ASSERT_TRUE(runUntil(scheduler, [&] { return power.isListening(); }));

    manager.prepareForSleep(true);
    // Waiting for the first callback before sending the wake makes the order check below
    // meaningful.
    ASSERT_TRUE(runUntil(scheduler, [&] { return heard.size() == 1; }));
    manager.prepareForSleep(false);
    ASSERT_TRUE(runUntil(scheduler, [&] { return heard.size() == 2; }));
    EXPECT_EQ(heard, (std::vector<std::string>{"sleep", "wake"}));
}

TEST(LogindSleepWake, WithoutABusNothingIsHeardAndItStopsPromptly) {
    VirtualScheduler scheduler;
    TempDir dir;
    int calls = 0;
    {
        // The socket path names a file that does not exist in the fresh folder, so every
        // connection attempt fails.
        LogindSleepWake power(scheduler, "unix:path=" + (dir.path() / "nobody").string());
        power.observe([&] { ++calls; }, [&] { ++calls; });
        // Gives the failing background connection attempt time to run before checking.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_FALSE(power.isListening());
    }
    // Runs after `power` is destroyed, so any callback it might have queued would surface here and
    // raise `calls`.
    scheduler.runPending();
    EXPECT_EQ(calls, 0);
}

} // namespace
} // namespace sorrelwick
