// SPDX-License-Identifier: GPL-3.0-or-later
#include "multitouch/FrameAssembler.h"
#include "multitouch/EvemuRecording.h"

#include <gtest/gtest.h>

#include <ostream>

#include <climits>
#include <cmath>
#include <cstdio>
#include <linux/input-event-codes.h>
#include <random>
#include <set>
#include <string>
#include <vector>

using namespace sorrelwick::multitouch;

namespace {

// Formats each record as "identifier:state@x,y" with three decimals, joined by single spaces, so
// an empty frame gives "" (the last frame of two-fingers.txt). The state prints as its number: 4
// and 7 in the expectations below are touching and lifted, as the right-edge slide and liftAll
// tests show.
std::string describe(std::span<const MTTouch> frame) {
    std::string s;
    for (const MTTouch& t : frame) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%s%d:%d@%.3f,%.3f", s.empty() ? "" : " ", t.identifier, t.state, t.x,
                      t.y);
        s += buf;
    }
    return s;
}

// Fixtures are read from the MT_TEST_DATA directory. On a load error the message is recorded
// first, because the std::get that follows then throws std::bad_variant_access and ends the test.
EvemuRecording load(const std::string& name) {
    auto result = EvemuRecording::load(std::string(MT_TEST_DATA) + "/" + name);
    if (auto* error = std::get_if<std::string>(&result)) ADD_FAILURE() << *error;
    return std::get<EvemuRecording>(std::move(result));
}

// Each call builds a fresh assembler, so no state carries between cases. A frame is captured only
// when feed returns true, meaning an event completed a frame.
std::vector<std::string> play(const PadLayout& layout, const std::vector<InputEvent>& events) {
    FrameAssembler assembler(layout);
    std::vector<std::string> frames;
    for (const InputEvent& e : events)
        if (assembler.feed(e)) frames.push_back(describe(assembler.frame()));
    return frames;
}

// PrintTo makes gtest show the fixture file name for a failing case instead of the raw bytes of
// the struct.
struct RecordedCase {
    const char* file;
    std::vector<std::string> frames;
    friend void PrintTo(const RecordedCase& c, std::ostream* os) { *os << c.file; }
};

class RecordedStreams : public testing::TestWithParam<RecordedCase> {};

// The pad layout comes from the facts stored in the recording, so each fixture brings its own axis
// ranges and slot count.
TEST_P(RecordedStreams, AssembleIntoExpectedFrames) {
    const EvemuRecording rec = load(GetParam().file);
    EXPECT_EQ(play(padLayout(rec.facts), rec.events), GetParam().frames);
}

// y is inverted against the raw axis. In two-fingers.txt a raw y of 100 on 0..500 gives 1 -
// 100/500 = 0.800.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, RecordedStreams,
    testing::Values(
        // y grows downwards on the device: raw 100 of 0..500 is near the top.
        RecordedCase{"two-fingers.txt",
                     {"20:4@0.200,0.800 21:4@0.800,0.200", "20:4@0.200,0.800 21:4@0.900,0.200",
                      "20:7@0.200,0.800 21:4@0.900,0.200", "21:7@0.900,0.200", ""}},
        // A reused slot keeps its last position; a tracking id change lifts the old finger.
        RecordedCase{
            "slot-reuse.txt",
            {"5:4@0.500,0.500", "5:7@0.500,0.500", "6:4@0.500,0.500", "6:7@0.500,0.500 7:4@1.000,0.500"}},
        // The x move after SYN_DROPPED is void, and so is the report that ends it.
        RecordedCase{"dropped.txt", {"1:4@0.100,0.000", "1:4@0.100,1.000"}},
        // Ranges below zero, and values beyond the range clamp.
        RecordedCase{"offset-axes.txt", {"9:4@0.000,1.000", "9:4@0.500,0.000", "9:4@1.000,1.000"}},
        RecordedCase{"semi-mt.txt",
                     {"0:4@0.500,0.500", "0:4@0.500,0.500 1:4@0.500,0.500", "1:7@0.500,0.500 0:4@0.500,0.500",
                      "0:7@0.500,0.500"}},
        // No BTN_TOUCH: touching while a BTN_TOOL_* is held; no ABS_X/ABS_Y: the first slot leads.
        RecordedCase{"semi-mt-no-touch-button.txt",
                     {"0:4@0.500,0.500", "0:4@0.750,0.500", "0:4@0.750,0.500 1:4@0.750,0.500",
                      "1:7@0.750,0.500 0:4@0.750,0.500", "0:4@0.750,1.000", "0:7@0.750,1.000"}}),
    [](const auto& info) {
        // gtest test names may hold only letters, digits and underscores, so "two-fingers.txt"
        // becomes "twofingers".
        std::string name = info.param.file;
        name = name.substr(0, name.find('.'));
        std::erase(name, '-');
        return name;
    });

// A recorded slide on a real pad: one finger with id 412 near the right edge at x 0.97, rising
// from y 0.3 to 0.7 over 25 reports 8 ms apart, then a single lifted frame.
TEST(FrameAssembler, RealPadRecordingOfARightEdgeSlide) {
    const EvemuRecording rec = load("right-edge-slide.txt");
    FrameAssembler assembler(padLayout(rec.facts));
    // The records are copied out, because frame() is a span that is only read here right after the
    // feed that completed it.
    std::vector<std::vector<MTTouch>> frames;
    std::vector<double> times;
    for (const InputEvent& e : rec.events)
        if (assembler.feed(e)) {
            frames.emplace_back(assembler.frame().begin(), assembler.frame().end());
            times.push_back(assembler.timestamp());
        }
    // 25 touching frames plus the lift. Any extra or lost frame fails here, before the loop
    // indexes past the end.
    ASSERT_EQ(frames.size(), 26u);
    float lastY = 0;
    for (std::size_t i = 0; i < 25; ++i) {
        ASSERT_EQ(frames[i].size(), 1u) << i;
        EXPECT_EQ(frames[i][0].identifier, 412);
        EXPECT_EQ(frames[i][0].state, MTTouchStateTouching);
        EXPECT_NEAR(frames[i][0].x, 0.97, 0.001);
        // y grows on every frame. Because the device's y is inverted, this means the raw y shrinks
        // as the finger moves up the pad.
        EXPECT_GT(frames[i][0].y, lastY) << "the finger moves up the pad";
        lastY = frames[i][0].y;
        if (i > 0) {
            // The gap between consecutive timestamp() values checks that each frame takes the time
            // of the report that closed it.
            EXPECT_NEAR(times[i] - times[i - 1], 0.008, 1e-6);
        }
    }
    EXPECT_NEAR(frames[0][0].y, 0.3, 0.001);
    EXPECT_NEAR(frames[24][0].y, 0.7, 0.001);
    ASSERT_EQ(frames[25].size(), 1u);
    EXPECT_EQ(frames[25][0].state, MTTouchStateLifted);
}

// Builds an absolute-axis event with a time of 0. The brace order is time, type, code, value, as
// report() uses it.
InputEvent abs(std::uint16_t code, std::int32_t value) {
    return {0, EV_ABS, code, value};
}
// A SYN_REPORT closes a frame. The optional time lets tests check timestamps.
InputEvent report(double t = 0) {
    return {t, EV_SYN, SYN_REPORT, 0};
}

struct HostileCase {
    const char* name;
    std::vector<InputEvent> events;
    std::vector<std::string> frames;
    friend void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.name; }
};

class HostileStreams : public testing::TestWithParam<HostileCase> {};

// With 0..100 on both axes and y inverted, raw 10 maps to x 0.100 and y 0.900. The 2 gives the
// assembler two slots, which is why slots 7 and -1 in SlotBeyondRange leave no record.
TEST_P(HostileStreams, AreReadSafely) {
    const PadLayout layout{{0, 100}, {0, 100}, 2, false};
    EXPECT_EQ(play(layout, GetParam().events), GetParam().frames);
}

// The expectations fix these rules. A finger is shown only once it has a tracking id and a report.
// A negative tracking id other than -1 still lifts. Empty reports while idle give no frame. The
// report that ends a SYN_DROPPED is void. When two slots hold one id, only one of them is shown at
// a time.
INSTANTIATE_TEST_SUITE_P(
    Events, HostileStreams,
    testing::Values(
        HostileCase{"SlotBeyondRange",
                    {abs(ABS_MT_SLOT, 7), abs(ABS_MT_TRACKING_ID, 3), abs(ABS_MT_POSITION_X, 50),
                     abs(ABS_MT_POSITION_Y, 50), report(), abs(ABS_MT_SLOT, -1), abs(ABS_MT_TRACKING_ID, 4),
                     report(), abs(ABS_MT_SLOT, 1), abs(ABS_MT_TRACKING_ID, 5), abs(ABS_MT_POSITION_X, 10),
                     abs(ABS_MT_POSITION_Y, 10), report()},
                    {"5:4@0.100,0.900"}},
        HostileCase{"TrackingIDWithoutPosition",
                    {abs(ABS_MT_TRACKING_ID, 3), report(), abs(ABS_MT_POSITION_X, 0), report(),
                     abs(ABS_MT_POSITION_Y, 0), report(), abs(ABS_MT_TRACKING_ID, -1), report()},
                    {"3:4@0.000,1.000", "3:7@0.000,1.000"}},
        HostileCase{"PositionWithoutTrackingID",
                    {abs(ABS_MT_POSITION_X, 30), abs(ABS_MT_POSITION_Y, 30), report(),
                     abs(ABS_MT_TRACKING_ID, -1), report()},
                    {}},
        HostileCase{"NegativeTrackingIDOtherThanMinusOneLifts",
                    {abs(ABS_MT_TRACKING_ID, 8), abs(ABS_MT_POSITION_X, 100), abs(ABS_MT_POSITION_Y, 100),
                     report(), abs(ABS_MT_TRACKING_ID, -77), report()},
                    {"8:4@1.000,0.000", "8:7@1.000,0.000"}},
        HostileCase{"EmptyReportsWhileIdleGiveNoFrames",
                    {report(), report(), {0, EV_MSC, MSC_TIMESTAMP, 9}, report()},
                    {}},
        // The id that came and went inside one frame was never reported, so only 3 is lifted.
        HostileCase{"TwoTrackingIDChangesInOneFrameKeepTheFirstLift",
                    {abs(ABS_MT_TRACKING_ID, 3), abs(ABS_MT_POSITION_X, 10), abs(ABS_MT_POSITION_Y, 10),
                     report(), abs(ABS_MT_TRACKING_ID, 4), abs(ABS_MT_POSITION_X, 50),
                     abs(ABS_MT_TRACKING_ID, 5), abs(ABS_MT_POSITION_X, 20), abs(ABS_MT_POSITION_Y, 20),
                     report(), abs(ABS_MT_TRACKING_ID, -1), report()},
                    {"3:4@0.100,0.900", "3:7@0.100,0.900 5:4@0.200,0.800", "5:7@0.200,0.800"}},
        HostileCase{"TrackingIDThatLeavesAndReturnsInOneFrameCarriesOn",
                    {abs(ABS_MT_TRACKING_ID, 3), abs(ABS_MT_POSITION_X, 10), abs(ABS_MT_POSITION_Y, 10),
                     report(), abs(ABS_MT_TRACKING_ID, 4), abs(ABS_MT_TRACKING_ID, 3),
                     abs(ABS_MT_POSITION_X, 30), report()},
                    {"3:4@0.100,0.900", "3:4@0.300,0.900"}},
        HostileCase{"FingerWhoseOnlyFrameWasDroppedIsNeverLifted",
                    {abs(ABS_MT_TRACKING_ID, 6),
                     abs(ABS_MT_POSITION_X, 10),
                     abs(ABS_MT_POSITION_Y, 10),
                     {0, EV_SYN, SYN_DROPPED, 0},
                     report(),
                     abs(ABS_MT_TRACKING_ID, -1),
                     report()},
                    {}},
        HostileCase{"FingerWhoseFirstFrameWasDroppedIsReportedThenLifted",
                    {abs(ABS_MT_TRACKING_ID, 6),
                     abs(ABS_MT_POSITION_X, 10),
                     abs(ABS_MT_POSITION_Y, 10),
                     {0, EV_SYN, SYN_DROPPED, 0},
                     report(),
                     report(),
                     abs(ABS_MT_TRACKING_ID, -1),
                     report()},
                    {"6:4@0.100,0.900", "6:7@0.100,0.900"}},
        // Slot 1's copy of id 7 is shown only once slot 0 has let go of it.
        HostileCase{"TwoSlotsSharingATrackingIDShowItOnce",
                    {abs(ABS_MT_TRACKING_ID, 7), abs(ABS_MT_POSITION_X, 10), abs(ABS_MT_POSITION_Y, 10),
                     abs(ABS_MT_SLOT, 1), abs(ABS_MT_TRACKING_ID, 7), abs(ABS_MT_POSITION_X, 90),
                     abs(ABS_MT_POSITION_Y, 90), report(), abs(ABS_MT_SLOT, 0), abs(ABS_MT_TRACKING_ID, -1),
                     report(), report(), abs(ABS_MT_SLOT, 1), abs(ABS_MT_TRACKING_ID, -1), report()},
                    {"7:4@0.100,0.900", "7:7@0.100,0.900", "7:4@0.900,0.100", "7:7@0.900,0.100"}},
        // The lower slot takes id 7 over; the higher one's copy is then neither shown nor lifted.
        HostileCase{"ALowerSlotTakingAShownIDTakesTheFingerOver",
                    {abs(ABS_MT_SLOT, 1), abs(ABS_MT_TRACKING_ID, 7), abs(ABS_MT_POSITION_X, 90),
                     abs(ABS_MT_POSITION_Y, 90), report(), abs(ABS_MT_SLOT, 0), abs(ABS_MT_TRACKING_ID, 7),
                     abs(ABS_MT_POSITION_X, 10), abs(ABS_MT_POSITION_Y, 10), report(), abs(ABS_MT_SLOT, 1),
                     abs(ABS_MT_TRACKING_ID, -1), report(), abs(ABS_MT_SLOT, 0), abs(ABS_MT_TRACKING_ID, -1),
                     report()},
                    {"7:4@0.900,0.100", "7:4@0.100,0.900", "7:4@0.100,0.900", "7:7@0.100,0.900"}}),
    [](const auto& info) { return std::string(info.param.name); });

// An empty range (5..5) and a reversed range (10..-10) both map to 0.5, so neither axis divides by
// zero or produces a value outside 0..1.
TEST(FrameAssembler, DegenerateAxisRangeGivesTheMiddle) {
    const PadLayout layout{{5, 5}, {10, -10}, 1, false};
    EXPECT_EQ(play(layout, {abs(ABS_MT_TRACKING_ID, 1), abs(ABS_MT_POSITION_X, 5), abs(ABS_MT_POSITION_Y, 3),
                            report()}),
              std::vector<std::string>{"1:4@0.500,0.500"});
}

// seedSlot puts id 42 at raw (25, 75) into slot 1 before any event. seedCurrentSlot(1) makes the
// next position event go to that slot. x becomes 50/100 = 0.500, and the seeded y of 75 becomes 1
// - 0.75 = 0.250.
TEST(FrameAssembler, SeededSlotsReportFingersAlreadyDown) {
    FrameAssembler assembler({{0, 100}, {0, 100}, 2, false});
    assembler.seedSlot(1, 42, 25, 75);
    assembler.seedCurrentSlot(1);
    assembler.feed(abs(ABS_MT_POSITION_X, 50));
    ASSERT_TRUE(assembler.feed(report()));
    EXPECT_EQ(describe(assembler.frame()), "42:4@0.500,0.250");
}

// With these arguments, the first report gives two touching records, ids 0 and 1, both at raw x 50
// and y 0, which map to 0.500 and 1.000.
TEST(FrameAssembler, SeededPointerReportsAFingerAlreadyDown) {
    FrameAssembler assembler({{0, 100}, {0, 100}, 2, true});
    assembler.seedPointer(true, 50, 0, 2);
    ASSERT_TRUE(assembler.feed(report()));
    EXPECT_EQ(describe(assembler.frame()), "0:4@0.500,1.000 1:4@0.500,1.000");
}

InputEvent key(std::uint16_t code, std::int32_t value) {
    return {0, EV_KEY, code, value};
}

// With no touch button and no slots, BTN_TOOL_FINGER held gives one finger and BTN_TOOL_DOUBLETAP
// gives two, both at the ABS_X/ABS_Y position. Releasing the double-tap tool lifts both in one
// frame.
TEST(FrameAssembler, OnePointerPadWithoutTouchButtonTouchesWhileAFingerToolIsHeld) {
    const std::vector<InputEvent> events{abs(ABS_X, 50),
                                         abs(ABS_Y, 50),
                                         key(BTN_TOOL_FINGER, 1),
                                         report(),
                                         key(BTN_TOOL_FINGER, 0),
                                         key(BTN_TOOL_DOUBLETAP, 1),
                                         report(),
                                         key(BTN_TOOL_DOUBLETAP, 0),
                                         report()};
    // The 0 gives the layout no slots, so every record comes from the single ABS_X/ABS_Y pointer.
    PadLayout layout{{0, 100}, {0, 100}, 0, false};
    layout.touchButton = false;
    EXPECT_EQ(play(layout, events),
              (std::vector<std::string>{"0:4@0.500,0.500", "0:4@0.500,0.500 1:4@0.500,0.500",
                                        "0:7@0.500,0.500 1:7@0.500,0.500"}));
    // The same stream with touchButton set gives no frames, because BTN_TOUCH never arrives.
    layout.touchButton = true;
    EXPECT_EQ(play(layout, events), std::vector<std::string>{}) << "a pad with the button touches by it";
}

// The first report after seeding INT32_MAX - 1 gives INT32_MAX. The next wraps to INT32_MIN and
// then counts up, with no overflow in between.
TEST(FrameAssembler, FrameNumbersWrapPastTheLargestToTheSmallest) {
    FrameAssembler assembler({{0, 100}, {0, 100}, 1, false});
    assembler.seedFrameNumber(INT32_MAX - 1);
    assembler.feed(abs(ABS_MT_TRACKING_ID, 1));
    std::vector<std::int32_t> numbers;
    for (int x = 0; x < 3; ++x) {
        assembler.feed(abs(ABS_MT_POSITION_X, x));
        assembler.feed(abs(ABS_MT_POSITION_Y, x));
        ASSERT_TRUE(assembler.feed(report()));
        ASSERT_EQ(assembler.frame().size(), 1u);
        // Each record carries the number of the frame it was reported in.
        EXPECT_EQ(assembler.frame()[0].frame, assembler.frameNumber());
        numbers.push_back(assembler.frameNumber());
    }
    EXPECT_EQ(numbers, (std::vector<std::int32_t>{INT32_MAX, INT32_MIN, INT32_MIN + 1}));
}

// One liftAll scenario. The events may stop mid-frame, before any closing report.
struct LiftAllCase {
    const char* name;
    PadLayout layout;
    std::vector<InputEvent> events;
    std::string last; // the frame liftAll gives, or "none"
    friend void PrintTo(const LiftAllCase& c, std::ostream* os) { *os << c.name; }
};

class LiftAll : public testing::TestWithParam<LiftAllCase> {};

// liftAll returns true only when reported fingers are still down. It then produces a frame lifting
// them, stamped with the given time and numbered one past the previous frame.
TEST_P(LiftAll, LiftsExactlyTheFingersStillReported) {
    FrameAssembler assembler(GetParam().layout);
    for (const InputEvent& e : GetParam().events)
        assembler.feed(e);
    const std::int32_t before = assembler.frameNumber();
    const bool lifted = assembler.liftAll(9.5);
    EXPECT_EQ(lifted ? describe(assembler.frame()) : std::string("none"), GetParam().last);
    if (lifted) {
        EXPECT_EQ(assembler.timestamp(), 9.5);
        EXPECT_EQ(assembler.frameNumber(), before + 1);
    }
    // A second liftAll finds nothing left. A later report, if it yields a frame at all, must hold
    // no record for a finger that was already lifted.
    EXPECT_FALSE(assembler.liftAll(9.6)) << "nothing is left to lift";
    if (assembler.feed(report())) {
        EXPECT_EQ(describe(assembler.frame()), "") << "every finger has left";
    }
}

// In MidFrame, finger 2 lifts at slot 1's unreported y of 70 (0.300, not the reported 0.400).
// Finger 1 lifts where it was last reported. Id 3, which no frame has shown, gets no record.
INSTANTIATE_TEST_SUITE_P(
    Streams, LiftAll,
    testing::Values(
        LiftAllCase{"NothingEverTouched", {{0, 100}, {0, 100}, 2, false}, {report()}, "none"},
        LiftAllCase{"FingersAlreadyLifted",
                    {{0, 100}, {0, 100}, 2, false},
                    {abs(ABS_MT_TRACKING_ID, 1), abs(ABS_MT_POSITION_X, 10), abs(ABS_MT_POSITION_Y, 10),
                     report(), abs(ABS_MT_TRACKING_ID, -1), report()},
                    "none"},
        // Slot 0 lifted after the last report, slot 1 still down, and a finger in slot 0 that no
        // frame has reported yet.
        LiftAllCase{"MidFrame",
                    {{0, 100}, {0, 100}, 2, false},
                    {abs(ABS_MT_TRACKING_ID, 1), abs(ABS_MT_POSITION_X, 10), abs(ABS_MT_POSITION_Y, 10),
                     abs(ABS_MT_SLOT, 1), abs(ABS_MT_TRACKING_ID, 2), abs(ABS_MT_POSITION_X, 60),
                     abs(ABS_MT_POSITION_Y, 60), report(), abs(ABS_MT_POSITION_Y, 70), abs(ABS_MT_SLOT, 0),
                     abs(ABS_MT_TRACKING_ID, -1), abs(ABS_MT_TRACKING_ID, 3), abs(ABS_MT_POSITION_X, 90)},
                    "1:7@0.100,0.900 2:7@0.600,0.300"},
        LiftAllCase{"OnePointerPad",
                    {{0, 100}, {0, 100}, 0, true},
                    {abs(ABS_X, 50), abs(ABS_Y, 0), key(BTN_TOUCH, 1), key(BTN_TOOL_TRIPLETAP, 1), report()},
                    "0:7@0.500,1.000 1:7@0.500,1.000 2:7@0.500,1.000"}),
    [](const auto& info) { return std::string(info.param.name); });

// What a listener is told: each finger touches from its first record until its lifted one.
struct Listener {
    // Ids the listener currently believes are touching: added by a touching record, removed by a
    // lifted one.
    std::set<std::int32_t> down;

    /// Empty when the frame keeps the lift contract, else what it broke.
    std::string hear(std::span<const MTTouch> frame) {
        // A snapshot taken before this frame changes down, so ids that were touching can be
        // checked for being silently dropped.
        const std::set<std::int32_t> before = down;
        std::set<std::int32_t> seen;
        for (const MTTouch& t : frame) {
            // An id may appear at most once per frame. A second record for the same id is reported
            // as a breach.
            if (!seen.insert(t.identifier).second) return "id " + std::to_string(t.identifier) + " twice";
            if (t.state == MTTouchStateLifted) {
                // erase returns 0 when the id was not touching, which means a lift with no touch
                // before it.
                if (down.erase(t.identifier) == 0)
                    return "id " + std::to_string(t.identifier) + " lifted but never reported touching";
            } else {
                down.insert(t.identifier);
            }
        }
        // Every id that was touching before this frame must appear in it, either still touching or
        // lifted.
        for (std::int32_t id : before)
            if (!seen.count(id)) return "id " + std::to_string(id) + " vanished without a lifted record";
        return {};
    }
};

// Random event streams over random layouts: never a crash, a NaN, a value outside 0..1 or an
// unknown state, whatever arrives; and the lift contract holds throughout.
TEST(FrameAssembler, FuzzedStreamsGiveOnlyValidRecords) {
    // A fixed seed keeps the stream identical on every run, so a failing round and event index can
    // be reproduced.
    std::mt19937 rng(20261216);
    const std::uint16_t codes[] = {
        ABS_MT_SLOT, ABS_MT_TRACKING_ID, ABS_MT_POSITION_X, ABS_MT_POSITION_Y, ABS_X, ABS_Y, ABS_MT_PRESSURE,
        0x3f};
    const std::uint16_t keys[] = {
        BTN_TOUCH,         BTN_TOOL_FINGER, BTN_TOOL_DOUBLETAP, BTN_TOOL_TRIPLETAP, BTN_TOOL_QUADTAP,
        BTN_TOOL_QUINTTAP, BTN_LEFT};
    // One time in four the value is any 32-bit integer, one in four it is in -2..5 (near slot
    // numbers and the -1 tracking id), and otherwise it is in -1000..2999.
    auto value = [&rng]() -> std::int32_t {
        switch (rng() % 4) {
        case 0:
            return static_cast<std::int32_t>(rng());
        case 1:
            return static_cast<std::int32_t>(rng() % 8) - 2;
        default:
            return static_cast<std::int32_t>(rng() % 4000) - 1000;
        }
    };
    std::size_t frames = 0;
    for (int round = 0; round < 20; ++round) {
        // The random ranges may be empty or reversed. The slot count is 0..39, and the last field
        // is true one time in five.
        PadLayout layout{
            {value(), value()}, {value(), value()}, static_cast<int>(rng() % 40), rng() % 5 == 0};
        layout.touchButton = rng() % 2 == 0;
        layout.pointerFromSlots = rng() % 3 == 0;
        FrameAssembler assembler(layout);
        Listener listener;
        std::int32_t number = 0;
        for (int i = 0; i < 5000; ++i) {
            InputEvent e;
            // Kinds 0..5 give an absolute event (60%), 6..7 a key event with value 0, 1 or 2
            // (20%), and 8..9 a sync (20%), of which one in ten is SYN_DROPPED.
            const unsigned kind = rng() % 10;
            if (kind < 6)
                e = abs(codes[rng() % std::size(codes)], value());
            else if (kind < 8)
                e = {0, EV_KEY, keys[rng() % std::size(keys)], static_cast<std::int32_t>(rng() % 3)};
            else
                e = {0, EV_SYN, static_cast<std::uint16_t>(rng() % 10 == 0 ? SYN_DROPPED : SYN_REPORT), 0};
            if (!assembler.feed(e)) continue;
            ++frames;
            const auto frame = assembler.frame();
            // However many slots the layout claims, a frame never holds more than maxRecords
            // records.
            ASSERT_LE(frame.size(), static_cast<std::size_t>(FrameAssembler::maxRecords));
            for (const MTTouch& t : frame) {
                ASSERT_TRUE(std::isfinite(t.x) && std::isfinite(t.y));
                ASSERT_TRUE(t.x >= 0 && t.x <= 1 && t.y >= 0 && t.y <= 1) << t.x << "," << t.y;
                ASSERT_TRUE(t.state == MTTouchStateTouching || t.state == MTTouchStateLifted);
                ASSERT_GE(t.identifier, 0);
            }
            ASSERT_EQ(listener.hear(frame), "") << "round " << round << ", event " << i;
            // Frame numbers start at 1 from a fresh assembler and rise by exactly one for each
            // frame that feed reports.
            ASSERT_EQ(assembler.frameNumber(), ++number);
        }
        // Fingers still touching when the stream ends are lifted. The lift frame must contain only
        // lifted records and still satisfy the listener.
        if (assembler.liftAll(1)) {
            for (const MTTouch& t : assembler.frame())
                ASSERT_EQ(t.state, MTTouchStateLifted);
            ASSERT_EQ(listener.hear(assembler.frame()), "") << "round " << round << ", at the end";
        }
        // After liftAll, no id the listener heard touching may remain down.
        ASSERT_TRUE(listener.down.empty()) << "round " << round << ": fingers left touching at the end";
    }
    // Across all 20 rounds of 5000 events, more than 1000 frames must be assembled, so the
    // assertions above are truly exercised.
    EXPECT_GT(frames, 1000u) << "the stream should exercise frame assembly, not only dropping";
}

} // namespace
