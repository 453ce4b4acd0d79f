#include "multitouch/FrameAssembler.h"
#include "multitouch/EvemuRecording.h"

#include <gtest/gtest.h>

#include <ostream>

#include <cmath>
#include <cstdio>
#include <linux/input-event-codes.h>
#include <random>
#include <string>
#include <vector>

using namespace sorrelwick::multitouch;

namespace {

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

EvemuRecording load(const std::string& name) {
    auto result = EvemuRecording::load(std::string(MT_TEST_DATA) + "/" + name);
    if (auto* error = std::get_if<std::string>(&result)) ADD_FAILURE() << *error;
    return std::get<EvemuRecording>(std::move(result));
}

std::vector<std::string> play(const PadLayout& layout, const std::vector<InputEvent>& events) {
    FrameAssembler assembler(layout);
    std::vector<std::string> frames;
    for (const InputEvent& e : events)
        if (assembler.feed(e)) frames.push_back(describe(assembler.frame()));
    return frames;
}

struct RecordedCase {
    const char* file;
    std::vector<std::string> frames;
    friend void PrintTo(const RecordedCase& c, std::ostream* os) { *os << c.file; }
};

class RecordedStreams : public testing::TestWithParam<RecordedCase> {};

TEST_P(RecordedStreams, AssembleIntoExpectedFrames) {
    const EvemuRecording rec = load(GetParam().file);
    EXPECT_EQ(play(padLayout(rec.facts), rec.events), GetParam().frames);
}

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
                      "0:7@0.500,0.500"}}),
    [](const auto& info) {
        std::string name = info.param.file;
        name = name.substr(0, name.find('.'));
        std::erase(name, '-');
        return name;
    });

TEST(FrameAssembler, RealPadRecordingOfARightEdgeSlide) {
    const EvemuRecording rec = load("right-edge-slide.txt");
    FrameAssembler assembler(padLayout(rec.facts));
    std::vector<std::vector<MTTouch>> frames;
    std::vector<double> times;
    for (const InputEvent& e : rec.events)
        if (assembler.feed(e)) {
            frames.emplace_back(assembler.frame().begin(), assembler.frame().end());
            times.push_back(assembler.timestamp());
        }
    ASSERT_EQ(frames.size(), 26u);
    float lastY = 0;
    for (std::size_t i = 0; i < 25; ++i) {
        ASSERT_EQ(frames[i].size(), 1u) << i;
        EXPECT_EQ(frames[i][0].identifier, 412);
        EXPECT_EQ(frames[i][0].state, MTTouchStateTouching);
        EXPECT_NEAR(frames[i][0].x, 0.97, 0.001);
        EXPECT_GT(frames[i][0].y, lastY) << "the finger moves up the pad";
        lastY = frames[i][0].y;
        if (i > 0) {
            EXPECT_NEAR(times[i] - times[i - 1], 0.008, 1e-6);
        }
    }
    EXPECT_NEAR(frames[0][0].y, 0.3, 0.001);
    EXPECT_NEAR(frames[24][0].y, 0.7, 0.001);
    ASSERT_EQ(frames[25].size(), 1u);
    EXPECT_EQ(frames[25][0].state, MTTouchStateLifted);
}

InputEvent abs(std::uint16_t code, std::int32_t value) {
    return {0, EV_ABS, code, value};
}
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

TEST_P(HostileStreams, AreReadSafely) {
    const PadLayout layout{{0, 100}, {0, 100}, 2, false};
    EXPECT_EQ(play(layout, GetParam().events), GetParam().frames);
}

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
                    {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FrameAssembler, DegenerateAxisRangeGivesTheMiddle) {
    const PadLayout layout{{5, 5}, {10, -10}, 1, false};
    EXPECT_EQ(play(layout, {abs(ABS_MT_TRACKING_ID, 1), abs(ABS_MT_POSITION_X, 5), abs(ABS_MT_POSITION_Y, 3),
                            report()}),
              std::vector<std::string>{"1:4@0.500,0.500"});
}

TEST(FrameAssembler, SeededSlotsReportFingersAlreadyDown) {
    FrameAssembler assembler({{0, 100}, {0, 100}, 2, false});
    assembler.seedSlot(1, 42, 25, 75);
    assembler.seedCurrentSlot(1);
    assembler.feed(abs(ABS_MT_POSITION_X, 50));
    ASSERT_TRUE(assembler.feed(report()));
    EXPECT_EQ(describe(assembler.frame()), "42:4@0.500,0.250");
}

TEST(FrameAssembler, SeededPointerReportsAFingerAlreadyDown) {
    FrameAssembler assembler({{0, 100}, {0, 100}, 2, true});
    assembler.seedPointer(true, 50, 0, 2);
    ASSERT_TRUE(assembler.feed(report()));
    EXPECT_EQ(describe(assembler.frame()), "0:4@0.500,1.000 1:4@0.500,1.000");
}

// Random event streams over random layouts: never a crash, a NaN, a value outside 0..1 or an
// unknown state, whatever arrives.
TEST(FrameAssembler, FuzzedStreamsGiveOnlyValidRecords) {
    std::mt19937 rng(20261216);
    const std::uint16_t codes[] = {
        ABS_MT_SLOT, ABS_MT_TRACKING_ID, ABS_MT_POSITION_X, ABS_MT_POSITION_Y, ABS_X, ABS_Y, ABS_MT_PRESSURE,
        0x3f};
    const std::uint16_t keys[] = {
        BTN_TOUCH,         BTN_TOOL_FINGER, BTN_TOOL_DOUBLETAP, BTN_TOOL_TRIPLETAP, BTN_TOOL_QUADTAP,
        BTN_TOOL_QUINTTAP, BTN_LEFT};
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
        PadLayout layout{
            {value(), value()}, {value(), value()}, static_cast<int>(rng() % 40), rng() % 5 == 0};
        FrameAssembler assembler(layout);
        for (int i = 0; i < 5000; ++i) {
            InputEvent e;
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
            ASSERT_LE(frame.size(), static_cast<std::size_t>(FrameAssembler::maxRecords));
            for (const MTTouch& t : frame) {
                ASSERT_TRUE(std::isfinite(t.x) && std::isfinite(t.y));
                ASSERT_TRUE(t.x >= 0 && t.x <= 1 && t.y >= 0 && t.y <= 1) << t.x << "," << t.y;
                ASSERT_TRUE(t.state == MTTouchStateTouching || t.state == MTTouchStateLifted);
                ASSERT_GE(t.identifier, 0);
            }
        }
    }
    EXPECT_GT(frames, 1000u) << "the stream should exercise frame assembly, not only dropping";
}

} // namespace
