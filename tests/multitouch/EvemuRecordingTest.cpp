// SPDX-License-Identifier: GPL-3.0-or-later
#include "multitouch/EvemuRecording.h"

#include <gtest/gtest.h>

#include <ostream>

#include <fstream>
#include <iterator>
#include <linux/input.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

using namespace sorrelwick::multitouch;

namespace {

// Loads a real recording from the test data folder and checks the header facts, the axis ranges
// and the first event. On failure the error text is printed, which is safe to fetch because the
// variant then holds the string.
TEST(EvemuRecording, ReadsTheHeaderOfARealPad) {
    auto result = EvemuRecording::load(std::string(MT_TEST_DATA) + "/right-edge-slide.txt");
    ASSERT_TRUE(std::holds_alternative<EvemuRecording>(result)) << std::get<std::string>(result);
    const auto& rec = std::get<EvemuRecording>(result);
    const TouchpadFacts& f = rec.facts;
    EXPECT_EQ(f.name, "ELAN0672:00 04F3:3187 Touchpad");
    EXPECT_EQ(f.bus, BUS_I2C);
    EXPECT_EQ(f.vendor, 0x04f3);
    EXPECT_EQ(f.product, 0x3187);
    EXPECT_TRUE(isTouchpad(f));
    EXPECT_TRUE(isBuiltIn(f));
    EXPECT_FALSE(f.propSemiMultitouch);
    EXPECT_EQ(f.slots, 5);
    ASSERT_TRUE(f.mtX && f.mtY);
    EXPECT_EQ(f.mtX->maximum, 3209);
    EXPECT_EQ(f.mtY->maximum, 2097);
    ASSERT_FALSE(rec.events.empty());
    EXPECT_EQ(rec.events.front().code, ABS_MT_TRACKING_ID);
    EXPECT_EQ(rec.events.front().value, 412);
    // EXPECT_DOUBLE_EQ allows a few units of rounding, so the parsed seconds-and-microseconds time
    // need not be bit-exact.
    EXPECT_DOUBLE_EQ(rec.events.front().time, 1702.513402);
}

// Three-line device header (name, ids, bits) that the bad cases append events or axes to, so their
// line numbers start at 4.
const char* header = "N: pad\nI: 0018 0001 0002 0003\nB: 01 00 00 00 00 00 00 00 00\n";

struct BadCase {
    const char* name;
    std::string text;
    const char* message;
    // Lets GoogleTest print a parameter by its short name instead of dumping its bytes.
    friend void PrintTo(const BadCase& c, std::ostream* os) { *os << c.name; }
};

class BadRecordings : public testing::TestWithParam<BadCase> {};

TEST_P(BadRecordings, AreRefusedWithTheLine) {
    auto result = EvemuRecording::parse(GetParam().text);
    ASSERT_TRUE(std::holds_alternative<std::string>(result));
    EXPECT_NE(std::get<std::string>(result).find(GetParam().message), std::string::npos)
        << std::get<std::string>(result);
}

INSTANTIATE_TEST_SUITE_P(
    Text, BadRecordings,
    testing::Values(
        BadCase{"Empty", "", "no device header"},
        BadCase{"NoHeader", "E: 0.000000 0003 0039 1\n", "no device header"},
        BadCase{"TruncatedEvent", std::string(header) + "E: 0.000000 0003 0039 1\nE: 0.000100 0003",
                "line 5: bad event"},
        BadCase{"Garbage",
                std::string("\x7f"
                            "ELF\x01\x02\0\0garbage",
                            16),
                "line 1"},
        BadCase{"HexTooWide", std::string(header) + "E: 0.000000 10003 0039 1\n", "bad event"},
        BadCase{"ValueOverflow", std::string(header) + "E: 0.000000 0003 0039 99999999999\n", "bad event"},
        BadCase{"MicrosecondsOverflow", std::string(header) + "E: 0.1000000 0003 0039 1\n", "bad event time"},
        BadCase{"NegativeTime", std::string(header) + "E: -1.000000 0003 0039 1\n", "bad event time"},
        BadCase{"AxisOutOfRange", std::string(header) + "A: 4000 0 10 0 0 0\n", "bad axis"},
        BadCase{"BadIds", "N: pad\nI: 0018 zz 0002 0003\n", "bad device ids"}),
    [](const auto& info) { return std::string(info.param.name); });

// Axis 2f is ABS_MT_SLOT; a maximum of 2147483647 would mean billions of slots, so the count must
// be clamped to the assembler's limit.
TEST(EvemuRecording, HugeSlotRangeIsCapped) {
    auto result = EvemuRecording::parse(std::string(header) + "A: 2f 0 2147483647 0 0 0\n");
    ASSERT_TRUE(std::holds_alternative<EvemuRecording>(result));
    EXPECT_EQ(std::get<EvemuRecording>(result).facts.slots, FrameAssembler::maxSlots);
}

// Truncated and corrupted copies of a real recording: each is read or refused, never a crash.
TEST(EvemuRecording, MangledRecordingsAreReadOrRefused) {
    std::ifstream in(std::string(MT_TEST_DATA) + "/right-edge-slide.txt");
    const std::string original((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(original.empty());
    // Fixed seed makes the 400 mangled inputs the same on every run.
    std::mt19937 rng(7);
    int refused = 0;
    for (int i = 0; i < 400; ++i) {
        // Cut at a random length, then overwrite up to five random bytes.
        std::string text = original.substr(0, rng() % original.size());
        for (int n = static_cast<int>(rng() % 6); n > 0 && !text.empty(); --n)
            text[rng() % text.size()] = static_cast<char>(rng() % 256);
        auto result = EvemuRecording::parse(text);
        if (auto* rec = std::get_if<EvemuRecording>(&result)) {
            EXPECT_LE(rec->facts.slots, FrameAssembler::maxSlots);
        } else {
            ++refused;
            EXPECT_FALSE(std::get<std::string>(result).empty());
        }
    }
    // At least one refusal shows the mangling actually reaches the parser's error paths.
    EXPECT_GT(refused, 0);
}

TEST(EvemuRecording, MissingFileIsNamed) {
    auto result = EvemuRecording::load("/nonexistent/rec.txt");
    ASSERT_TRUE(std::holds_alternative<std::string>(result));
    EXPECT_NE(std::get<std::string>(result).find("/nonexistent/rec.txt"), std::string::npos);
}

// Reading /dev/zero would never end and opening a FIFO with no writer would block, so load must
// check the file type before reading.
TEST(EvemuRecording, OnlyRegularFilesAreReadAndNeverWaitedOn) {
    // The process id keeps parallel test runs from sharing one FIFO.
    const std::string fifo = testing::TempDir() + "recording-fifo-" + std::to_string(getpid());
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        const char* name;
        std::string path;
    };
    const Case cases[] = {
        {"endless device", "/dev/zero"},
        {"pipe without a writer", fifo},
        {"folder", testing::TempDir()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto result = EvemuRecording::load(c.path);
        ASSERT_TRUE(std::holds_alternative<std::string>(result));
        EXPECT_NE(std::get<std::string>(result).find("not a regular file"), std::string::npos)
            << std::get<std::string>(result);
    }
    // Removes the FIFO; if an assertion above fails first, this line is skipped.
    unlink(fifo.c_str());
}

} // namespace
