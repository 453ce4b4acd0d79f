// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/Log.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <utility>
#include <vector>

using namespace sorrelwick;

namespace {

// Holds a sink for its own lifetime through the ScopedSink member. The lambda captures this, and
// lines is declared before sink, so the sink is removed before lines is destroyed.
struct Captured {
    std::vector<std::pair<Log::Level, std::string>> lines;
    Log::ScopedSink sink{
        [this](Log::Level level, std::string_view line) { lines.emplace_back(level, line); }};
};

} // namespace

// The warning's text holds %s and %n yet arrives unchanged behind the prefix, so the text is
// passed through as it is and never read as a printf format.
TEST(Log, LinesCarryThePrefixAndTheirLevelAndTextIsNeverAFormat) {
    Captured captured;
    Log::warning("open at login change failed: %s%n");
    Log::error("x");
    ASSERT_EQ(captured.lines.size(), 2u);
    EXPECT_EQ(captured.lines[0].first, Log::Level::warning);
    EXPECT_EQ(captured.lines[0].second, "Sorrelwick: open at login change failed: %s%n");
    EXPECT_EQ(captured.lines[1].first, Log::Level::error);
}

// With the default threshold the first debug line is not delivered. The test puts the threshold
// back to info at its end because the setting outlives the test.
TEST(Log, LinesBelowTheThresholdAreDropped) {
    Captured captured;
    Log::debug("hidden by default");
    Log::setThreshold(Log::Level::debug);
    Log::debug("shown");
    Log::setThreshold(Log::Level::info);
    ASSERT_EQ(captured.lines.size(), 1u);
    EXPECT_EQ(captured.lines[0].second, "Sorrelwick: shown");
}

// Only the newest sink receives lines; once the inner one ends, the outer one gets them again.
TEST(Log, ScopedSinksNestAndRestore) {
    Captured outer;
    {
        Captured inner;
        Log::info("inner");
        EXPECT_EQ(inner.lines.size(), 1u);
    }
    Log::info("outer");
    ASSERT_EQ(outer.lines.size(), 1u);
    EXPECT_EQ(outer.lines[0].second, "Sorrelwick: outer");
}

// Four threads writing 200 lines each must give exactly 800 lines, each whole and unmixed.
TEST(Log, WholeLinesFromManyThreads) {
    Captured captured;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([] {
            for (int i = 0; i < 200; ++i)
                Log::info("line");
        });
    for (auto& thread : threads)
        thread.join();
    ASSERT_EQ(captured.lines.size(), 800u);
    for (const auto& line : captured.lines)
        EXPECT_EQ(line.second, "Sorrelwick: line");
}
