// SPDX-License-Identifier: GPL-3.0-or-later
// The real module, driven through its replay device (this machine has no touchpad).

#include "multitouch/EvemuRecording.h"
#include "platform/MultitouchModule.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <dlfcn.h>
#include <fstream>
#include <mutex>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace std::chrono_literals;
using sorrelwick::multitouch::EvemuRecording;

namespace {

// Fields initialise in declaration order, so handle must stay first: every get call below runs
// dlsym on it while the struct is being built.
struct Module {
    void* handle = dlopen(MT_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
    template <class Fn>
    Fn get(const char* name) {
        // Converts the looked-up address to the requested function-pointer type. A symbol the
        // library does not export comes back as a null pointer, which is why the test checks
        // module.name before calling it.
        return reinterpret_cast<Fn>(dlsym(handle, name));
    }
    MTDeviceCreateListFn createList = get<MTDeviceCreateListFn>("MTDeviceCreateList");
    MTDeviceListGetCountFn count = get<MTDeviceListGetCountFn>("MTDeviceListGetCount");
    MTDeviceListGetDeviceFn at = get<MTDeviceListGetDeviceFn>("MTDeviceListGetDevice");
    MTDeviceListReleaseFn release = get<MTDeviceListReleaseFn>("MTDeviceListRelease");
    MTRegisterContactFrameCallbackFn registerCallback =
        get<MTRegisterContactFrameCallbackFn>("MTRegisterContactFrameCallback");
    MTDeviceStartFn start = get<MTDeviceStartFn>("MTDeviceStart");
    MTDeviceStopFn stop = get<MTDeviceStopFn>("MTDeviceStop");
    MTDeviceIsRunningFn isRunning = get<MTDeviceIsRunningFn>("MTDeviceIsRunning");
    MTDeviceIsBuiltInFn isBuiltIn = get<MTDeviceIsBuiltInFn>("MTDeviceIsBuiltIn");
    MTDeviceGetDeviceIDFn getID = get<MTDeviceGetDeviceIDFn>("MTDeviceGetDeviceID");
    MTDeviceGetNameFn name = get<MTDeviceGetNameFn>("MTDeviceGetName");
    MTActuatorCreateFromDeviceIDFn actuatorFor =
        get<MTActuatorCreateFromDeviceIDFn>("MTActuatorCreateFromDeviceID");
};

// Frames seen by the callback, from whichever thread delivers them.
struct Seen {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::vector<MTTouch>> frames;
    std::thread::id thread;

    // Returns true once at least n frames have arrived, or false when the limit runs out first.
    // The predicate form re-checks the count after each wakeup, so spurious wakeups and
    // notifications that came before the wait both work.
    bool waitFor(std::size_t n, std::chrono::milliseconds limit) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, limit, [&] { return frames.size() >= n; });
    }
};
// Global because the frame callback is a plain function pointer with no user-data argument. SetUp
// points it at the current fixture's Seen before any device is started.
Seen* seen = nullptr;

// Runs on whatever thread delivers the frame. It copies the count contacts into their own vector
// so each frame can be inspected later, and it records the delivering thread. It notifies while
// still holding the lock so a waiter sees the new size at once. The device, timestamp and last
// argument are ignored.
std::int32_t collect(MTDeviceRef, const MTTouch* touches, std::int32_t count, double, std::int32_t) {
    std::lock_guard lock(seen->mutex);
    seen->thread = std::this_thread::get_id();
    seen->frames.emplace_back(touches, touches + count);
    seen->changed.notify_all();
    return 0;
}

class ModuleTest : public testing::Test {
protected:
    void SetUp() override {
        // A failed assertion in SetUp skips the test body, and dlerror adds the loader's reason to
        // the message.
        ASSERT_NE(module.handle, nullptr) << dlerror();
        seen = &frames;
        // Clears the replay variables so that nothing from the outer environment or an earlier
        // test decides what the module replays. Each test then sets its own through replay().
        unsetenv("SORRELWICK_REPLAY");
        unsetenv("SORRELWICK_REPLAY_PACE");
    }
    void TearDown() override {
        // Deletes the recording written by write(), if this test wrote one.
        if (!temp.empty()) std::remove(temp.c_str());
    }
    // Every test calls this before createList, so the list it builds sees these values. The third
    // setenv argument of 1 overwrites any earlier value.
    void replay(const std::string& path, const char* pace) {
        setenv("SORRELWICK_REPLAY", path.c_str(), 1);
        setenv("SORRELWICK_REPLAY_PACE", pace, 1);
    }
    std::string write(const std::string& text) {
        // The pid in the name keeps concurrent test processes apart. A second call in the same
        // test reuses the same path and overwrites the file.
        temp = testing::TempDir() + "replay-" + std::to_string(getpid()) + ".txt";
        // The temporary stream is flushed and closed at the end of this statement, so the file is
        // complete before the module opens it.
        std::ofstream(temp) << text;
        return temp;
    }
    // Polls isRunning with yields until the device stops or the deadline passes. It returns the
    // final state, so a device that stops right at the deadline still counts as ended.
    bool waitUntilEnded(MTDeviceRef device, std::chrono::milliseconds limit) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (module.isRunning(device) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        return !module.isRunning(device);
    }
    /// Starts the list's first device, collecting its frames, and waits until its recording has
    /// played out.
    void playFirstToTheEnd(MTDeviceListRef list, MTDeviceRef& device) {
        // A fatal assertion here only returns from this helper, so callers wrap the call in
        // ASSERT_NO_FATAL_FAILURE to stop the test too.
        ASSERT_GE(module.count(list), 1);
        device = module.at(list, 0);
        // Registers before start so that no frame of the recording is missed.
        module.registerCallback(device, collect);
        ASSERT_EQ(module.start(device, 0), 0);
        ASSERT_TRUE(waitUntilEnded(device, 5s));
    }

    Module module;
    Seen frames;
    std::string temp;
    const std::string slide = std::string(MT_TEST_DATA) + "/right-edge-slide.txt";
};

TEST_F(ModuleTest, ReplayDeviceComesFirstAndPlaysOnItsOwnThreadToTheEnd) {
    // The fast pace plays the recording without its recorded delays. The stop test uses realtime
    // to get a long wait instead.
    replay(slide, "fast");
    MTDeviceListRef list = module.createList();
    ASSERT_GE(module.count(list), 1);
    MTDeviceRef device = module.at(list, 0);
    // The message gives the reason the replayed device should report itself as built in.
    EXPECT_TRUE(module.isBuiltIn(device)) << "the recording is of an I2C pad";
    ASSERT_NE(module.name, nullptr);
    EXPECT_STREQ(module.name(device), "ELAN0672:00 04F3:3187 Touchpad");
    // A null device must give a null name, not a crash.
    EXPECT_EQ(module.name(nullptr), nullptr);
    std::uint64_t id = 0;
    ASSERT_EQ(module.getID(device, &id), 0);
    EXPECT_NE(id, 0u);
    EXPECT_EQ(module.actuatorFor(id), nullptr) << "a recording has no force feedback";
    // Valid indexes run from 0 to count-1, so asking for index count must return null.
    EXPECT_EQ(module.at(list, module.count(list)), nullptr);

    module.registerCallback(device, collect);
    module.registerCallback(device, collect); // registering twice still delivers once
    ASSERT_EQ(module.start(device, 0), 0);
    // The right-edge slide recording yields 26 frames.
    ASSERT_TRUE(frames.waitFor(26, 5s));
    EXPECT_TRUE(waitUntilEnded(device, 2s)) << "the device ends with its recording";
    {
        std::lock_guard lock(frames.mutex);
        // Exactly 26: a second registration that also delivered would double every frame, giving
        // 52.
        EXPECT_EQ(frames.frames.size(), 26u);
        // Frames must come from the device's own thread, not from the thread that called start.
        EXPECT_NE(frames.thread, std::this_thread::get_id());
        // The recording's last frame lifts its contact.
        EXPECT_EQ(frames.frames.back().at(0).state, MTTouchStateLifted);
    }
    EXPECT_EQ(module.stop(device), 0);
    EXPECT_EQ(module.stop(device), 0) << "stopping twice is harmless";

    // Started again, it plays again.
    ASSERT_EQ(module.start(device, 0), 0);
    EXPECT_TRUE(frames.waitFor(52, 5s));
    // The device reference came from this list, so the list is released only after the last use of
    // the device.
    module.release(list);
}

TEST_F(ModuleTest, ReplayEndingWithAFingerDownLiftsItBeforeTheDeviceEnds) {
    // This recording stops while a finger is still down, after 12 touching frames.
    replay(std::string(MT_TEST_DATA) + "/right-edge-slide-cut.txt", "fast");
    MTDeviceListRef list = module.createList();
    MTDeviceRef device = nullptr;
    ASSERT_NO_FATAL_FAILURE(playFirstToTheEnd(list, device));
    {
        // Read at once: the lift must already be there when the device reports itself gone.
        std::lock_guard lock(frames.mutex);
        // 12 recorded frames plus one lift that the module adds, 13 in all.
        ASSERT_EQ(frames.frames.size(), 13u);
        for (std::size_t i = 0; i < 12; ++i)
            EXPECT_EQ(frames.frames[i].at(0).state, MTTouchStateTouching) << i;
        const std::vector<MTTouch>& last = frames.frames.back();
        ASSERT_EQ(last.size(), 1u);
        EXPECT_EQ(last[0].identifier, 412);
        EXPECT_EQ(last[0].state, MTTouchStateLifted);
        // Index 11 is the last recorded frame, so the added lift must repeat its position and
        // timestamp.
        EXPECT_EQ(last[0].y, frames.frames[11].at(0).y) << "lifted where it was last";
        EXPECT_EQ(last[0].timestamp, frames.frames[11].at(0).timestamp) << "on the recording's clock";
    }
    module.release(list);
}

TEST_F(ModuleTest, StopWakesAWaitingReplayInsteadOfAwaitingItsNextEvent) {
    // A minimal recording with one contact down at 1.0 s and its next event at 61.0 s, so a
    // realtime replay sits about a minute between them.
    const std::string text =
        "N: pad\nI: 0018 0001 0002 0003\nB: 01 00 00 00 00 00 00 00 00\nB: 01 00 00 00 00 00 00 00 "
        "00\nB: 01 00 00 00 00 00 00 00 00\nB: 01 00 00 00 00 00 00 00 00\nB: 01 00 00 00 00 00 "
        "00 00 00\nB: 01 20 00 00 00 00 00 00 00\nB: 03 00 00 00 00 00 80 60 02\n"
        "A: 2f 0 1 0 0 0\nA: 35 0 100 0 0 0\nA: 36 0 100 0 0 0\nA: 39 0 65535 0 0 0\n"
        "E: 1.000000 0003 0039 1\nE: 1.000000 0003 0035 10\nE: 1.000000 0003 0036 10\n"
        "E: 1.000000 0000 0000 0\nE: 61.000000 0003 0035 20\nE: 61.000000 0000 0000 0\n";
    // Realtime pacing makes the player really wait for the 61 s event, which is what the stop must
    // interrupt.
    replay(write(text), "realtime");
    MTDeviceListRef list = module.createList();
    ASSERT_GE(module.count(list), 1);
    MTDeviceRef device = module.at(list, 0);
    module.registerCallback(device, collect);
    ASSERT_EQ(module.start(device, 0), 0);
    // The first frame proves playback began before the stop is timed.
    ASSERT_TRUE(frames.waitFor(1, 5s));
    EXPECT_TRUE(module.isRunning(device)) << "waiting a minute for the next event";

    // Far less than the minute until the next event, however busy the machine; how long a stop
    // takes is bench/MultitouchBench's stop_ms.
    const auto before = std::chrono::steady_clock::now();
    module.stop(device);
    // The 30 s bound stays well under the 60 s gap, so passing shows the stop woke the waiting
    // player.
    EXPECT_LT(std::chrono::steady_clock::now() - before, 30s);
    EXPECT_FALSE(module.isRunning(device));
    {
        std::lock_guard lock(frames.mutex);
        // Unlike a recording that runs out with a finger down, a stop adds no lift frame.
        EXPECT_EQ(frames.frames.size(), 1u) << "a stop lifts nothing";
    }
    module.release(list);
}

TEST_F(ModuleTest, BadRecordingLeavesTheReplayDeviceOutWithAMessage) {
    // Counts the devices found with no replay variable set, which SetUp guarantees, as the
    // baseline each bad recording must match.
    MTDeviceListRef plain = module.createList();
    const auto present = module.count(plain);
    module.release(plain);

    struct Case {
        const char* name;
        std::string text;
        const char* message;
    };
    // A cut-off event line, binary bytes that are no recording at all, and a recording of a
    // non-touchpad. The second uses an explicit length because the literal holds NUL bytes that
    // would otherwise end the string early.
    const Case cases[] = {
        {"truncated", "N: pad\nI: 0018 0001 0002 0003\nE: 0.000000 0003", "bad event"},
        {"garbage", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), "not a recording line"},
        {"not a touchpad", "N: keyboard\nI: 0011 0001 0001 ab41\nB: 00 03\n",
         "not a recording of a touchpad"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case writes to the same temp path, so each write replaces the last case's file.
        replay(write(c.text), "fast");
        // The module reports a rejected recording on stderr while the list is built, so capture
        // spans only createList.
        testing::internal::CaptureStderr();
        MTDeviceListRef list = module.createList();
        const std::string err = testing::internal::GetCapturedStderr();
        // Equal to the baseline: the bad recording drops only the replay device and leaves the
        // others.
        EXPECT_EQ(module.count(list), present);
        EXPECT_NE(err.find("replay device absent"), std::string::npos) << err;
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
        module.release(list);
    }
}

TEST_F(ModuleTest, ReplayedTypingLeavesOutTheTouchAndAnUnreadableOneIsToldOfAndSkipped) {
    struct Case {
        const char* name;
        std::string keys;
        std::int32_t state;
        std::int64_t palms;
        const char* message;
    };
    const Case cases[] = {
        {"typing", std::string(MT_TEST_DATA) + "/typing.txt", MTTouchStateResting, 1, nullptr},
        {"missing", std::string(MT_TEST_DATA) + "/no-such-keyboard.txt", MTTouchStateTouching, 0,
         "replayed typing absent"},
    };
    // MTDeviceGetPalmCount is not among the Module fields, so it is looked up here with the same
    // get template.
    const auto palmCount = module.get<MTDeviceGetPalmCountFn>("MTDeviceGetPalmCount");
    ASSERT_NE(palmCount, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            std::lock_guard lock(frames.mutex);
            // The fixture lives across both cases, so the previous case's frames are cleared
            // first.
            frames.frames.clear();
        }
        replay(std::string(MT_TEST_DATA) + "/side-drift.txt", "fast");
        // The keys variable is not cleared by SetUp, so it is set only around createList and unset
        // right after, keeping it out of the next case.
        setenv("SORRELWICK_REPLAY_KEYS", c.keys.c_str(), 1);
        testing::internal::CaptureStderr();
        MTDeviceListRef list = module.createList();
        const std::string err = testing::internal::GetCapturedStderr();
        unsetenv("SORRELWICK_REPLAY_KEYS");
        // Only the unreadable-keys case expects a message, and the other case passes nullptr.
        if (c.message) {
            EXPECT_NE(err.find(c.message), std::string::npos) << err;
        }
        MTDeviceRef device = nullptr;
        ASSERT_NO_FATAL_FAILURE(playFirstToTheEnd(list, device));
        {
            std::lock_guard lock(frames.mutex);
            // The side-drift recording gives 13 contact frames plus a final lift. With typing
            // replayed, the contacts are reported as resting and one palm is counted. Without it,
            // they stay touching and no palm is counted.
            ASSERT_EQ(frames.frames.size(), 14u);
            for (std::size_t i = 0; i < 13; ++i)
                EXPECT_EQ(frames.frames[i].at(0).state, c.state) << i;
            EXPECT_EQ(frames.frames.back().at(0).state, MTTouchStateLifted);
        }
        EXPECT_EQ(palmCount(device), c.palms);
        module.release(list);
    }
}

} // namespace
