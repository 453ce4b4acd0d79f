// SPDX-License-Identifier: GPL-3.0-or-later
#include "LinuxTestSupport.h"
#include "PrivateBus.h"
#include "TempDir.h"
#include "platform/linux/bus/SdBusLogindSession.h"
#include "platform/linux/bus/SdBusUPowerKeyboardLight.h"
#include "platform/linux/bus/SystemBus.h"

#include <gtest/gtest.h>
#include <systemd/sd-bus.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <tuple>
#include <vector>

namespace sorrelwick {
namespace {

using testing::ManualClock;
using testing::PrivateBus;
using testing::TempDir;
using Clock = std::chrono::steady_clock;

/// Plays the login manager and the power daemon on the private bus, on a thread of its own.
class Services {
public:
    // lock guards brightnessCalls, received and kbdLevel. The handlers write them on the service
    // thread and the test thread reads them, so each test takes it before comparing.
    std::mutex lock;
    // One entry per SetBrightness call read on the session object. It is recorded before the reply
    // is chosen, so a call answered with an error is still listed.
    std::vector<std::tuple<std::string, std::string, std::uint32_t>> brightnessCalls;
    // The values GetMaxBrightness and GetBrightness reply with. kbdSet overwrites kbdLevel, so a
    // later GetBrightness sees the new level (1, then 2 in the read-and-set test).
    std::int32_t kbdMax = 3, kbdLevel = 1;
    std::vector<std::string>
        received; ///< every call taken, in order: "kbd.GetBrightness", "session.SetBrightness"
    // Written by the test thread and read by the service loop and every handler, hence atomic.
    // While true, nothing is processed and a handler already entered waits.
    std::atomic<bool> stalled{false};

    // Connects as an ordinary client to the private bus, exports both objects with this as
    // userdata, and takes both well-known names. The && chain stops at the first failure, leaving
    // ok_ false and no thread started.
    explicit Services(const std::string& address) {
        sd_bus_new(&bus_);
        sd_bus_set_address(bus_, address.c_str());
        sd_bus_set_bus_client(bus_, 1);
        ok_ = sd_bus_start(bus_) >= 0 &&
              sd_bus_add_object_vtable(bus_, nullptr, "/org/freedesktop/login1/session/auto",
                                       "org.freedesktop.login1.Session", sessionTable, this) >= 0 &&
              sd_bus_add_object_vtable(bus_, nullptr, "/org/freedesktop/UPower/KbdBacklight",
                                       "org.freedesktop.UPower.KbdBacklight", kbdTable, this) >= 0 &&
              sd_bus_request_name(bus_, "org.freedesktop.login1", 0) >= 0 &&
              sd_bus_request_name(bus_, "org.freedesktop.UPower", 0) >= 0;
        // The thread starts only after every registration succeeded, so no handler runs against a
        // half-registered connection.
        if (ok_) thread_ = std::thread([this] { run(); });
    }
    // stop_ is set first so that run and holdWhileStalled leave their loops. The join comes before
    // the bus is closed, so the service thread no longer touches bus_. A thread in sd_bus_wait
    // delays the join by at most its 20 ms wait.
    ~Services() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        sd_bus_flush_close_unref(bus_);
    }
    bool ok() const { return ok_; }

private:
    // Drains every pending message, since sd_bus_process returns a positive value while it handled
    // one. It then blocks for at most 20'000 µs (20 ms), so stop_ and stalled are looked at again
    // at least that often.
    void run() {
        while (!stop_) {
            if (stalled) {
                // Calls pile up unread, as on a hung service.
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                continue;
            }
            while (sd_bus_process(bus_, nullptr) > 0) {
            }
            sd_bus_wait(bus_, 20'000);
        }
    }

    // A call read just as the stall began waits in its handler, like those left unread.
    void holdWhileStalled() {
        // stop_ also ends the wait, so destroying Services while still stalled does not hang the
        // join.
        while (stalled && !stop_)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }

    // Reads the "ssu" arguments. A malformed message returns the negative read result without
    // being recorded. The name "refused" is answered with an AccessDenied error, which the adapter
    // must report as failure.
    static int setBrightness(sd_bus_message* m, void* userdata, sd_bus_error* error) {
        auto* self = static_cast<Services*>(userdata);
        self->holdWhileStalled();
        const char *subsystem = nullptr, *name = nullptr;
        std::uint32_t value = 0;
        int r = sd_bus_message_read(m, "ssu", &subsystem, &name, &value);
        if (r < 0) return r;
        {
            std::lock_guard guard(self->lock);
            self->brightnessCalls.emplace_back(subsystem, name, value);
            self->received.emplace_back("session.SetBrightness");
        }
        if (std::string(name) == "refused")
            return sd_bus_error_set(error, "org.freedesktop.DBus.Error.AccessDenied", "Session not active");
        return sd_bus_reply_method_return(m, "");
    }
    // Replies with kbdMax as a 32-bit integer, matching the "i" out-signature in kbdTable.
    static int kbdGetMax(sd_bus_message* m, void* userdata, sd_bus_error*) {
        auto* self = static_cast<Services*>(userdata);
        self->holdWhileStalled();
        std::lock_guard guard(self->lock);
        self->received.emplace_back("kbd.GetMaxBrightness");
        return sd_bus_reply_method_return(m, "i", self->kbdMax);
    }
    static int kbdGet(sd_bus_message* m, void* userdata, sd_bus_error*) {
        auto* self = static_cast<Services*>(userdata);
        self->holdWhileStalled();
        std::lock_guard guard(self->lock);
        self->received.emplace_back("kbd.GetBrightness");
        return sd_bus_reply_method_return(m, "i", self->kbdLevel);
    }
    // Stores the new level under the lock. The next kbdGet therefore replies with it, even when
    // the write was read late after a stall.
    static int kbdSet(sd_bus_message* m, void* userdata, sd_bus_error*) {
        auto* self = static_cast<Services*>(userdata);
        self->holdWhileStalled();
        std::int32_t value = 0;
        int r = sd_bus_message_read(m, "i", &value);
        if (r < 0) return r;
        std::lock_guard guard(self->lock);
        self->received.emplace_back("kbd.SetBrightness");
        self->kbdLevel = value;
        return sd_bus_reply_method_return(m, "");
    }

    // The signature strings here must agree with what setBrightness reads ("ssu") and replies
    // (nothing).
    static constexpr sd_bus_vtable sessionTable[] = {
        SD_BUS_VTABLE_START(0),
        SD_BUS_METHOD("SetBrightness", "ssu", "", setBrightness, SD_BUS_VTABLE_UNPRIVILEGED),
        SD_BUS_VTABLE_END,
    };
    // The three methods of the keyboard light; the in- and out-signatures match what kbdSet reads
    // and kbdGet and kbdGetMax reply.
    static constexpr sd_bus_vtable kbdTable[] = {
        SD_BUS_VTABLE_START(0),
        SD_BUS_METHOD("GetMaxBrightness", "", "i", kbdGetMax, SD_BUS_VTABLE_UNPRIVILEGED),
        SD_BUS_METHOD("GetBrightness", "", "i", kbdGet, SD_BUS_VTABLE_UNPRIVILEGED),
        SD_BUS_METHOD("SetBrightness", "i", "", kbdSet, SD_BUS_VTABLE_UNPRIVILEGED),
        SD_BUS_VTABLE_END,
    };

    // Owned here and released by sd_bus_flush_close_unref in the destructor, after the thread is
    // joined.
    sd_bus* bus_ = nullptr;
    bool ok_ = false;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// Skips rather than fails when dbus-daemon is missing or the bus does not start. dir is declared
// first, so it is built before bus, which uses it, and destroyed after it.
class BusTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!PrivateBus::installed())
            GTEST_SKIP() << "dbus-daemon is not installed (scripts/deps.sh installs it)";
        if (!bus.start()) GTEST_SKIP() << "the private message bus did not start";
    }
    TempDir dir;
    PrivateBus bus{dir};
};

// The third call fails because the handler answers with an error. All three calls are still
// recorded in order, with the arguments passed through unchanged.
TEST_F(BusTest, LoginSessionCallCarriesSubsystemNameAndValue) {
    Services services(bus.address());
    ASSERT_TRUE(services.ok());
    SystemBus connection(bus.address());
    SdBusLogindSession session(connection);
    EXPECT_TRUE(session.setBrightness("backlight", "intel_backlight", 750));
    EXPECT_TRUE(session.setBrightness("leds", "tpacpi::kbd_backlight", 2));
    EXPECT_FALSE(session.setBrightness("backlight", "refused", 1)) << "an error reply is a failure";
    // Each handler records before it replies, so once a call has returned its entry is already in
    // brightnessCalls.
    std::lock_guard guard(services.lock);
    using Call = std::tuple<std::string, std::string, std::uint32_t>;
    EXPECT_EQ(services.brightnessCalls, (std::vector<Call>{{"backlight", "intel_backlight", 750},
                                                           {"leds", "tpacpi::kbd_backlight", 2},
                                                           {"backlight", "refused", 1}}));
}

// Reads 3 and 1 from the service fields, then sets 2. The final read shows that kbdSet changed
// kbdLevel.
TEST_F(BusTest, PowerDaemonKeyboardLightReadsAndSets) {
    Services services(bus.address());
    ASSERT_TRUE(services.ok());
    SystemBus connection(bus.address());
    SdBusUPowerKeyboardLight light(connection);
    EXPECT_EQ(light.maxBrightness(), 3);
    EXPECT_EQ(light.brightness(), 1);
    EXPECT_TRUE(light.setBrightness(2));
    EXPECT_EQ(light.brightness(), 2);
}

// The ManualClock only moves on advance, so any quiet spell lasts until the test advances it.
// Before Services exists no one owns the names, and both calls fail.
TEST_F(BusTest, NobodyThereOrAStalledServiceFailsWithinTheTimeOut) {
    ManualClock clock;
    SystemBus connection(bus.address(), clock.function());
    SdBusLogindSession session(connection);
    SdBusUPowerKeyboardLight light(connection);
    EXPECT_FALSE(session.setBrightness("backlight", "x", 1));
    EXPECT_EQ(light.maxBrightness(), std::nullopt);

    // An absent name fails at once, not by a time-out: no quiet spell follows it, so a service that
    // appears is asked straight away.
    Services services(bus.address());
    ASSERT_TRUE(services.ok());
    EXPECT_EQ(light.brightness(), 1);
    // Set before the call, so the message stays unread and maxBrightness must wait out the
    // time-out.
    services.stalled = true;
    auto t0 = Clock::now();
    EXPECT_EQ(light.maxBrightness(), std::nullopt);
    double waited = std::chrono::duration<double>(Clock::now() - t0).count();
    // Measured on the real steady clock, since the manual clock does not move. The wait lies
    // between 0.9 × callTimeout and callTimeout + 5 seconds.
    EXPECT_GE(waited, SystemBus::callTimeout * 0.9);
    EXPECT_LT(waited, SystemBus::callTimeout + 5) << "bounded by the time-out";
    services.stalled = false;
    // Advancing exactly defaultSeconds ends the spell, so the call reaches the service and gets
    // kbdMax 3.
    clock.advance(QuietSpell::defaultSeconds);
    EXPECT_EQ(light.maxBrightness(), 3);
}

// Expected trace: step 0 sends the keyboard write and the session call, and each times out on its
// own service. brightness in step 0 and all of steps 1 to 9 answer at once without asking. After
// the stall the two unread calls are processed, so received holds the first five entries and
// brightnessCalls holds 100 and later 300.
TEST_F(BusTest, AfterATimeOutEachServiceIsLeftAloneForAQuietSpellThenTriedAgain) {
    Services services(bus.address());
    ASSERT_TRUE(services.ok());
    ManualClock clock;
    SystemBus connection(bus.address(), clock.function());
    SdBusUPowerKeyboardLight light(connection);
    SdBusLogindSession session(connection);
    ASSERT_EQ(light.maxBrightness(), 3);

    // A keyboard-light slide and a brightness slide on hung services: each service gets the
    // first call only, the others answer "unavailable" without asking.
    services.stalled = true;
    for (int step = 0; step < 10; ++step) {
        EXPECT_FALSE(light.setBrightness(2));
        EXPECT_EQ(light.brightness(), std::nullopt);
        EXPECT_FALSE(session.setBrightness("backlight", "intel_backlight", 100 + step));
    }
    services.stalled = false;
    // 0.1 seconds short of the spell, both services still answer "unavailable" without a call
    // reaching them.
    clock.advance(QuietSpell::defaultSeconds - 0.1);
    EXPECT_EQ(light.brightness(), std::nullopt) << "still within the quiet spell";
    EXPECT_FALSE(session.setBrightness("backlight", "intel_backlight", 200));

    // Completes defaultSeconds since the time-outs, so each service is asked again.
    clock.advance(0.1);
    EXPECT_EQ(light.brightness(), 2) << "the one write that reached the service was taken late";
    EXPECT_TRUE(session.setBrightness("backlight", "intel_backlight", 300));
    std::lock_guard guard(services.lock);
    EXPECT_EQ(services.received,
              (std::vector<std::string>{"kbd.GetMaxBrightness", "kbd.SetBrightness", "session.SetBrightness",
                                        "kbd.GetBrightness", "session.SetBrightness"}));
    ASSERT_EQ(services.brightnessCalls.size(), 2u);
    EXPECT_EQ(std::get<2>(services.brightnessCalls[0]), 100u);
    EXPECT_EQ(std::get<2>(services.brightnessCalls[1]), 300u);
}

// The socket path does not exist in a fresh temporary directory. get() is then null, and calls
// fail instead of reaching a bus.
TEST(SystemBus, NoBusIsNoConnection) {
    TempDir dir;
    SystemBus connection("unix:path=" + (dir.path() / "none").string());
    EXPECT_EQ(connection.get(), nullptr);
    SdBusLogindSession session(connection);
    EXPECT_FALSE(session.setBrightness("backlight", "x", 1));
}

// The first call gives up within callTimeout + 5 seconds after one connection attempt. The
// expected 1, 0, 1 hold only if each newConnections read counts the connections since the previous
// read.
TEST(SystemBus, ABusThatNeverGreetsIsGivenUpWithinTheTimeOut) {
    TempDir dir;
    testing::SilentSocket silent(dir.path() / "silent");
    ASSERT_TRUE(silent.listening());
    ManualClock clock;
    SystemBus connection(silent.busAddress(), clock.function());
    SdBusLogindSession session(connection);
    SdBusUPowerKeyboardLight light(connection);
    auto t0 = Clock::now();
    EXPECT_FALSE(session.setBrightness("backlight", "x", 1));
    EXPECT_LT(std::chrono::duration<double>(Clock::now() - t0).count(), SystemBus::callTimeout + 5);
    EXPECT_EQ(silent.newConnections(), 1);

    // The bus itself is left alone for the quiet spell, whichever service is asked.
    for (int step = 0; step < 10; ++step) {
        EXPECT_FALSE(session.setBrightness("backlight", "x", 1));
        EXPECT_EQ(light.brightness(), std::nullopt);
    }
    // The 20 calls of the loop, to either service, opened no new connection.
    EXPECT_EQ(silent.newConnections(), 0);
    clock.advance(QuietSpell::defaultSeconds);
    // After the spell one new attempt is made, and it fails again because the socket stays silent.
    EXPECT_EQ(light.brightness(), std::nullopt);
    EXPECT_EQ(silent.newConnections(), 1) << "tried again after the quiet spell";
}

} // namespace
} // namespace sorrelwick
