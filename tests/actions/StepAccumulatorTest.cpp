// SPDX-License-Identifier: GPL-3.0-or-later
#include "actions/StepAccumulator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace sorrelwick;

TEST(StepAccumulator, SequencesOfFeeds) {
    struct Feed {
        double delta;
        std::int64_t steps;
        double acc;
    };
    struct Case {
        const char* what;
        double step;
        std::vector<Feed> feeds;
    };
    const std::vector<Case> cases = {
        {"remainder carries over, reversal eats it first",
         0.1,
         {{0.25, 2, 0.05}, {-0.1, 0, -0.05}, {-0.06, -1, -0.01}}},
        {"small movements add up", 0.1, {{0.04, 0, 0.04}, {0.04, 0, 0.08}, {0.04, 1, 0.02}}},
        {"negative truncates towards zero", 0.1, {{-0.25, -2, -0.05}, {0.04, 0, -0.01}}},
        {"fine step", 1.0 / 24, {{0.1, 2, 0.1 - 2.0 / 24}}},
        {"zero delta", 0.1, {{0, 0, 0}, {-0.0, 0, 0}}},
        {"non-finite delta is no movement",
         0.1,
         {{0.05, 0, 0.05},
          {std::numeric_limits<double>::quiet_NaN(), 0, 0.05},
          {std::numeric_limits<double>::infinity(), 0, 0.05},
          {-std::numeric_limits<double>::infinity(), 0, 0.05}}},
    };
    // A fresh accumulator for each case, so no remainder carries from one case into the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StepAccumulator a;
        EXPECT_EQ(a.acc, 0);
        for (const Feed& f : c.feeds) {
            EXPECT_EQ(a.feed(f.delta, c.step), f.steps) << f.delta;
            // EXPECT_NEAR, because the remainders come from floating-point subtraction and are not
            // exact.
            EXPECT_NEAR(a.acc, f.acc, 1e-12) << f.delta;
        }
    }
}

// A step that is zero, negative or not finite yields 0 steps and leaves acc unchanged. Quotients
// beyond the int64 range saturate to its max or min instead of overflowing. acc must stay finite
// even when acc plus delta overflows to infinity.
TEST(StepAccumulator, BadStepsAndHugeQuotientsStayDefined) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (double step : {0.0, -0.1, inf, nan, -inf}) {
        StepAccumulator a{0.05};
        EXPECT_EQ(a.feed(1.0, step), 0) << step;
        EXPECT_EQ(a.acc, 0.05) << step;
    }
    constexpr auto max = std::numeric_limits<std::int64_t>::max();
    constexpr auto min = std::numeric_limits<std::int64_t>::min();
    struct Case {
        double acc, delta, step;
        std::int64_t steps;
    };
    // 2^63 as a double is one past the int64 max, so it saturates. -2^63 is exactly the min, and
    // 9.2e18 lies inside the range, so both must convert exactly.
    const std::vector<Case> cases = {
        {0, 1e300, 1e-300, max},
        {0, -1e300, 1e-300, min},
        {0, std::numeric_limits<double>::max(), std::numeric_limits<double>::denorm_min(), max},
        {std::numeric_limits<double>::max(), std::numeric_limits<double>::max(), 0.1, max}, // sum overflows
        {0, 9.2e18, 1, 9'200'000'000'000'000'000},
        {0, -9223372036854775808.0, 1, min},
        {0, 9223372036854775808.0, 1, max},
    };
    for (const Case& c : cases) {
        StepAccumulator a{c.acc};
        EXPECT_EQ(a.feed(c.delta, c.step), c.steps) << c.delta << " / " << c.step;
        EXPECT_TRUE(std::isfinite(a.acc)) << c.delta;
    }
}
