// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/MultitouchSource.h"
#include "FakeModule.h"

#include <gtest/gtest.h>

#include <ostream>

#include <cstring>
#include <filesystem>
#include <optional>
#include <vector>

using namespace sorrelwick;

namespace {

// One delivered frame: the decoded contacts and the timestamp the module passed.
struct Frame {
    std::vector<Contact> contacts;
    double timestamp;
};

class MultitouchSourceTest : public testing::Test {
protected:
    // The source is built on first use, with a handler that records every frame. source_ is
    // declared after fake, so it is destroyed before the module is closed.
    MultitouchSource& source() {
        if (!source_) {
            source_.emplace(fake.path);
            source_->onFrame = [this](const std::vector<Contact>& c, double t) { frames.push_back({c, t}); };
        }
        return *source_;
    }

    FakeModule fake;
    std::optional<MultitouchSource> source_;
    std::vector<Frame> frames;
};

// builtIn holds one flag per fake device. chosen is the index expected to be picked, and
// usingBuiltIn is what the source should report.
struct ChoiceCase {
    const char* name;
    std::vector<bool> builtIn;
    int chosen;
    bool usingBuiltIn;
    friend void PrintTo(const ChoiceCase& c, std::ostream* os) { *os << c.name; }
};

class DeviceChoice : public MultitouchSourceTest, public testing::WithParamInterface<ChoiceCase> {};

// Device i gets ID 100 + i and the name "Fake touchpad i". For {false, true}, index 1 is the first
// built-in one, giving ID 101. Only that device may be started, and the log shows a single
// register and start, both for it.
TEST_P(DeviceChoice, FirstBuiltInElseFirst) {
    const ChoiceCase& c = GetParam();
    for (std::size_t i = 0; i < c.builtIn.size(); ++i)
        fake.addDevice(100 + i, c.builtIn[i], 0);
    ASSERT_TRUE(source().start());
    EXPECT_TRUE(source().isRunning());
    EXPECT_EQ(source().deviceCount(), static_cast<int>(c.builtIn.size()));
    EXPECT_EQ(source().usingBuiltIn(), c.usingBuiltIn);
    EXPECT_EQ(source().deviceID(), 100u + static_cast<unsigned>(c.chosen));
    EXPECT_EQ(source().deviceName(), "Fake touchpad " + std::to_string(c.chosen));
    for (int i = 0; i < static_cast<int>(c.builtIn.size()); ++i)
        EXPECT_EQ(fake.isStarted(i), i == c.chosen) << i;
    EXPECT_EQ(fake.log(),
              "list register:" + std::to_string(c.chosen) + " start:" + std::to_string(c.chosen) + ":0");
}

INSTANTIATE_TEST_SUITE_P(Devices, DeviceChoice,
                         testing::Values(ChoiceCase{"OnlySecondBuiltIn", {false, true}, 1, true},
                                         ChoiceCase{"NoneBuiltIn", {false, false}, 0, false},
                                         ChoiceCase{"BothBuiltIn", {true, true}, 0, true},
                                         ChoiceCase{"One", {false}, 0, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The second start tears down the first session, with unregister, stop and release, before listing
// again. That leaves one callback on device 0, and a pushed frame reaches the handler exactly
// once.
TEST_F(MultitouchSourceTest, StartingTwiceLeavesOneDeviceWithOneCallback) {
    fake.addDevice(7, true, 0);
    ASSERT_TRUE(source().start());
    ASSERT_TRUE(source().start());
    EXPECT_EQ(fake.callbackCount(0), 1);
    EXPECT_TRUE(fake.isStarted(0));
    EXPECT_EQ(fake.log(), "list register:0 start:0:0 unregister:0 stop:0 release list register:0 start:0:0");
    EXPECT_EQ(fake.push(0, nullptr, 0, 1.0), 1);
    EXPECT_EQ(frames.size(), 1u);
}

// Stop before any start leaves the log empty. After a start, stop unregisters, stops and releases,
// and a push then reaches no handler. A second stop adds nothing to the log.
TEST_F(MultitouchSourceTest, StopIsHarmlessAndCloses) {
    source().stop();
    EXPECT_EQ(fake.log(), "");
    fake.addDevice(7, true, 0);
    ASSERT_TRUE(source().start());
    source().stop();
    EXPECT_FALSE(source().isRunning());
    EXPECT_FALSE(fake.isStarted(0));
    EXPECT_EQ(fake.callbackCount(0), 0);
    EXPECT_EQ(fake.push(0, nullptr, 0, 1.0), 0);
    source().stop();
    EXPECT_EQ(fake.log(), "list register:0 start:0:0 unregister:0 stop:0 release");
}

// variant names the module build to load. devices, listFails and startResult set up the fake
// before start is tried.
struct FailureCase {
    const char* name;
    const char* variant;
    int devices;
    bool listFails;
    int startResult;
    friend void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }
};

class StartFailure : public MultitouchSourceTest, public testing::WithParamInterface<FailureCase> {};

// Each case loads its own variant. The non-null framework handle shows the module itself loaded,
// so the false answer comes from start. No device may be left with a callback.
TEST_P(StartFailure, AnswersFalseAndRunsNothing) {
    const FailureCase& c = GetParam();
    FakeModule variant(c.variant);
    for (int i = 0; i < c.devices; ++i)
        variant.addDevice(10 + static_cast<unsigned>(i), false, 0);
    variant.setFailures(c.listFails, c.startResult);
    MultitouchSource s(variant.path);
    ASSERT_NE(s.frameworkHandle(), nullptr);
    EXPECT_FALSE(s.start());
    EXPECT_FALSE(s.isRunning());
    for (int i = 0; i < c.devices; ++i)
        EXPECT_EQ(variant.callbackCount(i), 0);
}

// The first three variants each lack one required function. The rest use the full module, with the
// list call failing, no devices, or device start returning 13.
INSTANTIATE_TEST_SUITE_P(
    Module, StartFailure,
    testing::Values(FailureCase{"NoCreateList", "sorrelwick_fake_multitouch_without_create_list", 1, false,
                                0},
                    FailureCase{"NoRegister", "sorrelwick_fake_multitouch_without_register", 1, false, 0},
                    FailureCase{"NoStart", "sorrelwick_fake_multitouch_without_start", 1, false, 0},
                    FailureCase{"ListFails", "sorrelwick_fake_multitouch", 1, true, 0},
                    FailureCase{"NoDevices", "sorrelwick_fake_multitouch", 0, false, 0},
                    FailureCase{"DeviceCannotStart", "sorrelwick_fake_multitouch", 1, false, 13}),
    [](const auto& info) { return std::string(info.param.name); });

// A module that cannot be loaded leaves a null handle and prints a message containing "no touchpad
// access". start answers false, and stop is still callable.
TEST_F(MultitouchSourceTest, MissingModuleIsAbsentHandle) {
    testing::internal::CaptureStderr();
    MultitouchSource s("/nonexistent/libnothing.so");
    EXPECT_NE(testing::internal::GetCapturedStderr().find("no touchpad access"), std::string::npos);
    EXPECT_EQ(s.frameworkHandle(), nullptr);
    EXPECT_FALSE(s.start());
    s.stop();
}

// Without the optional functions, the first device is taken, its ID reads 0 and its name is empty.
// A restart still stops the old device, even though no unregister appears in the log.
TEST_F(MultitouchSourceTest, MissingOptionalFunctionsAreTolerated) {
    FakeModule variant("sorrelwick_fake_multitouch_without_optional");
    variant.addDevice(5, false, 0);
    variant.addDevice(6, true, 0);
    MultitouchSource s(variant.path);
    ASSERT_TRUE(s.start());
    EXPECT_FALSE(s.usingBuiltIn()) << "without the built-in question the first device is taken";
    EXPECT_EQ(s.deviceID(), 0u);
    EXPECT_EQ(s.deviceName(), "");
    EXPECT_TRUE(variant.isStarted(0));
    ASSERT_TRUE(s.start()); // restarting without unregister still stops the old device
    EXPECT_EQ(variant.log(), "list register:0 start:0:0 stop:0 release list register:0 start:0:0");
}

// Device 99 is added with -1 as its third argument, and after the restart the source keeps
// reporting 41 rather than 99.
TEST_F(MultitouchSourceTest, DeviceIDKeptWhenTheModuleCannotTell) {
    fake.addDevice(41, true, 0);
    ASSERT_TRUE(source().start());
    EXPECT_EQ(source().deviceID(), 41u);
    fake.reset();
    fake.addDevice(99, true, -1);
    ASSERT_TRUE(source().start());
    EXPECT_EQ(source().deviceID(), 41u);
}

// Unplugging device 0 is enough for the source to report it is not running. After a reset with no
// devices, start fails. Adding device 2 lets start find it, and its ID is reported.
TEST_F(MultitouchSourceTest, UnpluggedDeviceIsNotRunningAndStartFindsWhatIsThere) {
    fake.addDevice(1, true, 0);
    ASSERT_TRUE(source().start());
    fake.unplug(0);
    EXPECT_FALSE(source().isRunning());
    fake.reset();
    EXPECT_FALSE(source().start());
    fake.addDevice(2, false, 0);
    EXPECT_TRUE(source().start());
    EXPECT_EQ(source().deviceID(), 2u);
}

// Records are read at fixed offsets only: fill every other byte with noise.
std::vector<MTTouch> records(std::initializer_list<Contact> contacts) {
    // Bytes 16, 20, 32 and 36 receive the four-byte id, state, x and y of each contact. Every
    // other byte keeps the 0xA5 fill, so a decoder that read any other offset would return noise.
    std::vector<MTTouch> out(contacts.size());
    std::memset(out.data(), 0xA5, out.size() * sizeof(MTTouch));
    std::size_t i = 0;
    for (const Contact& c : contacts) {
        auto* bytes = reinterpret_cast<unsigned char*>(&out[i++]);
        std::memcpy(bytes + 16, &c.id, 4);
        std::memcpy(bytes + 20, &c.state, 4);
        std::memcpy(bytes + 32, &c.x, 4);
        std::memcpy(bytes + 36, &c.y, 4);
    }
    return out;
}

// Three contacts, including a negative id and the coordinates 0.0 and 1.0, must come back
// unchanged, in record order, with timestamp 12.5.
TEST_F(MultitouchSourceTest, FramesAreDecodedInRecordOrder) {
    fake.addDevice(1, true, 0);
    ASSERT_TRUE(source().start());
    const std::vector<Contact> sent{{3, 4, 0.97f, 0.3f}, {-8, 7, 0.0f, 1.0f}, {2, 3, 0.5f, 0.25f}};
    const auto recs = records({sent[0], sent[1], sent[2]});
    ASSERT_EQ(fake.push(0, recs.data(), 3, 12.5), 1);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].contacts, sent);
    EXPECT_EQ(frames[0].timestamp, 12.5);
}

// A null record pointer, a count of zero and a negative count each still deliver a frame. Each
// frame is empty and carries the timestamp that was pushed.
TEST_F(MultitouchSourceTest, NullRecordsOrNoCountGiveAnEmptyFrame) {
    fake.addDevice(1, true, 0);
    ASSERT_TRUE(source().start());
    const auto recs = records({{1, 4, 0.5f, 0.5f}});
    fake.push(0, nullptr, 3, 1.0);
    fake.push(0, recs.data(), 0, 2.0);
    fake.push(0, recs.data(), -4, 3.0);
    ASSERT_EQ(frames.size(), 3u);
    for (const Frame& f : frames)
        EXPECT_TRUE(f.contacts.empty());
    EXPECT_EQ(frames[2].timestamp, 3.0);
}

// This source has no onFrame handler, and the fixture's recording source is never created. The
// push still reports 1, but no frame is recorded.
TEST_F(MultitouchSourceTest, WithoutHandlerFramesAreDropped) {
    fake.addDevice(1, true, 0);
    MultitouchSource s(fake.path);
    ASSERT_TRUE(s.start());
    const auto recs = records({{1, 4, 0.5f, 0.5f}});
    EXPECT_EQ(fake.push(0, recs.data(), 1, 1.0), 1);
    EXPECT_TRUE(frames.empty());
}

// The default path must be absolute and end in the installed relative layout. APP_DIR joined with
// the module's relative path must exist and be the same file as the built module.
TEST(MultitouchSourcePath, BuildTreeMirrorsTheInstalledLayout) {
    const std::string path = MultitouchSource::defaultModulePath();
    EXPECT_EQ(path.front(), '/');
    EXPECT_NE(path.find("/../lib/sorrelwick/libsorrelwick-multitouch.so"), std::string::npos) << path;
    // The app's folder plus the relative path reaches the module that was built.
    const std::filesystem::path fromApp = std::filesystem::path(APP_DIR) / SORRELWICK_MULTITOUCH_MODULE;
    EXPECT_TRUE(std::filesystem::exists(fromApp) && std::filesystem::equivalent(fromApp, MT_MODULE_PATH))
        << fromApp;
}

} // namespace
