// SPDX-License-Identifier: GPL-3.0-or-later
// The device reader's loop, on a fake device that answers as libevdev does.

#include "multitouch/EventReader.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <linux/input-event-codes.h>
#include <mutex>
#include <optional>
#include <string>
#include <sys/eventfd.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace std::chrono_literals;
using namespace sorrelwick::multitouch;

namespace {

std::string describe(std::span<const MTTouch> frame) {
    std::string s;
    for (const MTTouch& t : frame) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%s%d:%d@%.2f,%.2f", s.empty() ? "" : " ", t.identifier, t.state, t.x,
                      t.y);
        s += buf;
    }
    return s;
}

// An EV_ABS event with time 0. The fake copies only type, code and value, so the time never
// matters.
InputEvent abs(std::uint16_t code, std::int32_t value) {
    return {0, EV_ABS, code, value};
}
InputEvent report() {
    return {0, EV_SYN, SYN_REPORT, 0};
}

// Readable while it has events; plays `script`, then answers `end` (after clearing its readiness)
// or, when flooding, moves a finger for ever.
struct FakeDevice {
    // The count starts at 1, so the descriptor is readable from the first poll until next() reads
    // it back to zero.
    int ready = eventfd(1, EFD_CLOEXEC | EFD_NONBLOCK);
    std::vector<InputEvent> script;
    std::size_t at = 0;
    // next() returns this once the script is used up. The default -EAGAIN, with readiness cleared,
    // leaves the reader nothing to read, which the stop tests rely on; the gone cases set -ENODEV
    // or -EIO instead.
    int end = -EAGAIN;
    bool flood = false;
    std::atomic<bool> unplug{false}; // the way out when a test has already failed
    std::vector<int> failures;

    ~FakeDevice() { close(ready); }
    int fd() const { return ready; }
    int next(unsigned, input_event& ev) {
        // This is checked first, so setting unplug cuts a script or a flood short with -ENODEV.
        if (unplug) return -ENODEV;
        if (at < script.size()) {
            set(ev, script[at++]);
            return 0;
        }
        if (flood) {
            // at is read before the increment. With a two-event script, at 2 gives
            // ABS_MT_POSITION_X 2 and at 3 gives SYN_REPORT, so every pair of calls makes one
            // frame and readiness is never cleared.
            const InputEvent moves[] = {abs(ABS_MT_POSITION_X, static_cast<std::int32_t>(at % 100)),
                                        report()};
            set(ev, moves[at++ % 2]);
            return 0;
        }
        // A nonblocking eventfd read returns the count and resets it to zero, so the descriptor
        // stops being readable. A later read fails with EAGAIN, which is ignored.
        std::uint64_t n = 0;
        [[maybe_unused]] auto r = read(ready, &n, sizeof n);
        return end;
    }
    // Collects the codes readEvents reports. The gone cases expect -EIO here but nothing for
    // -ENODEV.
    void failed(int rc) { failures.push_back(rc); }
    // A fixed clock. TheLiftAfterAnUnplugCarriesTheDevicesClock checks that the closing lift
    // carries this 42.0.
    double now() const { return 42.0; }

    static void set(input_event& ev, const InputEvent& e) {
        ev.type = e.type;
        ev.code = e.code;
        ev.value = e.value;
    }
};

// Runs the reader on its own thread, as the module does, and stops it as the module's stop does.
struct ReaderThread {
    FakeDevice& device;
    FrameAssembler assembler{{{0, 100}, {0, 100}, 2, false}};
    // Count 0, so the descriptor is not readable until stop() writes to it.
    int wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    std::atomic<bool> stopping{false};

    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> frames;
    std::optional<ReadEnd> result;
    std::thread thread;

    explicit ReaderThread(FakeDevice& d) : device(d) {
        // readEvents blocks this thread. Each delivered frame is formatted and appended under the
        // mutex, and the return value is stored last, so a waiter that sees the result also sees
        // every frame.
        thread = std::thread([this] {
            const ReadEnd end =
                readEvents(device, wake, stopping, assembler, [this](const FrameAssembler& a) {
                    std::lock_guard lock(mutex);
                    frames.push_back(describe(a.frame()));
                    changed.notify_all();
                });
            std::lock_guard lock(mutex);
            result = end;
            changed.notify_all();
        });
    }
    ~ReaderThread() {
        // Makes the fake's next call answer -ENODEV, so a reader that a failed test never stopped
        // can still end before the join.
        device.unplug = true;
        if (thread.joinable()) thread.join();
        close(wake);
    }

    bool waitForFrames(std::size_t n) {
        std::unique_lock lock(mutex);
        // Returns false after 10 s instead of hanging when the reader delivers too few frames.
        return changed.wait_for(lock, 10s, [&] { return frames.size() >= n; });
    }
    bool waitForEnd() {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, 10s, [&] { return result.has_value(); });
    }
    /// True when the reader answered the stop.
    bool stop() {
        // Set before the wake write, so the reader finds the flag already set when the eventfd
        // wakes it.
        stopping = true;
        const std::uint64_t one = 1;
        [[maybe_unused]] auto n = write(wake, &one, sizeof one);
        return waitForEnd();
    }
};

// Two frames: tracking id 5 lands at (10, 10), then y moves to 30. On the 0 to 100 axes, x reads
// 10/100 = 0.10, and y is flipped: 1 − 10/100 = 0.90, then 1 − 30/100 = 0.70.
const std::vector<InputEvent> fingerDownAndMoving{abs(ABS_MT_TRACKING_ID, 5), abs(ABS_MT_POSITION_X, 10),
                                                  abs(ABS_MT_POSITION_Y, 10), report(),
                                                  abs(ABS_MT_POSITION_Y, 30), report()};

TEST(EventReader, StopEndsTheReadOfADeviceThatFloodsEvents) {
    FakeDevice device;
    device.script = {abs(ABS_MT_TRACKING_ID, 1), abs(ABS_MT_POSITION_Y, 50)};
    device.flood = true;
    ReaderThread reader(device);
    // Waiting for 100 flood frames makes the stop arrive while events are still streaming.
    ASSERT_TRUE(reader.waitForFrames(100));
    // The flood never pauses, so only a stop seen between two events can end the read.
    ASSERT_TRUE(reader.stop()) << "stop still waiting after 10 s of flood";
    std::lock_guard lock(reader.mutex);
    EXPECT_EQ(*reader.result, ReadEnd::stopped);
    EXPECT_EQ(reader.frames.back().find(":7@"), std::string::npos) << "a stop lifts nothing";
}

TEST(EventReader, StopWithAFingerDownDeliversNoLift) {
    FakeDevice device;
    device.script = fingerDownAndMoving;
    ReaderThread reader(device);
    ASSERT_TRUE(reader.waitForFrames(2));
    ASSERT_TRUE(reader.stop());
    std::lock_guard lock(reader.mutex);
    EXPECT_EQ(*reader.result, ReadEnd::stopped);
    // Exactly the two scripted frames: stopping adds no closing frame for finger 5.
    EXPECT_EQ(reader.frames, (std::vector<std::string>{"5:4@0.10,0.90", "5:4@0.10,0.70"}));
}

struct GoneCase {
    const char* name;
    std::vector<InputEvent> script;
    // The value next() returns after the script. For both -ENODEV and -EIO the read must end as
    // ReadEnd::gone.
    int end;
    std::vector<std::string> frames;
    std::vector<int> failures;
    friend void PrintTo(const GoneCase& c, std::ostream* os) { *os << c.name; }
};

class DeviceGone : public testing::TestWithParam<GoneCase> {};

TEST_P(DeviceGone, LiftsTheFingersStillDownBeforeTheReadEnds) {
    FakeDevice device;
    device.script = GetParam().script;
    device.end = GetParam().end;
    ReaderThread reader(device);
    ASSERT_TRUE(reader.waitForEnd());
    std::lock_guard lock(reader.mutex);
    EXPECT_EQ(*reader.result, ReadEnd::gone);
    EXPECT_EQ(reader.frames, GetParam().frames);
    EXPECT_EQ(device.failures, GetParam().failures);
}

// In the first two cases the reader adds a third frame with state 7 at the last position (0.10,
// 0.70). In the third case the finger has already lifted, so the "5:7" frame comes from the script
// and nothing is added.
INSTANTIATE_TEST_SUITE_P(Reader, DeviceGone,
                         testing::Values(GoneCase{"UnpluggedMidSlide",
                                                  fingerDownAndMoving,
                                                  -ENODEV,
                                                  {"5:4@0.10,0.90", "5:4@0.10,0.70", "5:7@0.10,0.70"},
                                                  {}},
                                         GoneCase{"ReadFailsMidSlide",
                                                  fingerDownAndMoving,
                                                  -EIO,
                                                  {"5:4@0.10,0.90", "5:4@0.10,0.70", "5:7@0.10,0.70"},
                                                  {-EIO}},
                                         GoneCase{"UnpluggedWithNothingDown",
                                                  {abs(ABS_MT_TRACKING_ID, 5), abs(ABS_MT_POSITION_X, 10),
                                                   abs(ABS_MT_POSITION_Y, 10), report(),
                                                   abs(ABS_MT_TRACKING_ID, -1), report()},
                                                  -ENODEV,
                                                  {"5:4@0.10,0.90", "5:7@0.10,0.90"},
                                                  {}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(EventReader, TheLiftAfterAnUnplugCarriesTheDevicesClock) {
    FakeDevice device;
    device.script = fingerDownAndMoving;
    device.end = -ENODEV;
    // Runs on this thread with -1 as the wake descriptor. With end set to -ENODEV, the read ends
    // by itself once the script runs out.
    FrameAssembler assembler({{0, 100}, {0, 100}, 2, false});
    std::atomic<bool> stopping{false};
    std::vector<double> times;
    EXPECT_EQ(readEvents(device, -1, stopping, assembler,
                         [&](const FrameAssembler& a) { times.push_back(a.timestamp()); }),
              ReadEnd::gone);
    // Two scripted frames plus the lift that readEvents adds.
    ASSERT_EQ(times.size(), 3u);
    EXPECT_EQ(times.back(), 42.0);
}

} // namespace
