// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/Haptics.h"
#include "FakeModule.h"
#include "core/Scheduler.h"
#include "core/VirtualScheduler.h"
#include "engine/MultitouchSource.h"
#include "platform/fake/FakeHapticFeedback.h"

#include <gtest/gtest.h>

#include <ostream>

using namespace sorrelwick;
using Pattern = HapticFeedback::Pattern;

namespace {

// Members are built in declaration order. The fake module is loaded and reset first, then the
// source on the same path, then the fallback and a clock starting at 100.0, and last the haptics
// that hold all three. The haptics object must stay declared after the members it takes.
class HapticsTest : public testing::Test {
protected:
    FakeModule fake;
    MultitouchSource source{fake.path};
    FakeHapticFeedback fallback;
    VirtualScheduler scheduler{100.0};
    Haptics haptics{source, fallback, scheduler};
};

// The four strengths come in the order off, light, medium, strong. Each id equals its raw value,
// and fromRaw round-trips it. The lookup is case-sensitive: the label "Medium" is not a raw value,
// so it gives nullopt.
TEST(HapticStrengthTest, CasesLabelsAndRawValues) {
    std::vector<std::string_view> raw, labels;
    for (HapticStrength s : HapticStrength::allCases()) {
        raw.push_back(s.rawValue());
        labels.push_back(s.label());
        EXPECT_EQ(s.id(), s.rawValue());
        EXPECT_EQ(HapticStrength::fromRaw(s.rawValue()), s);
    }
    EXPECT_EQ(raw, (std::vector<std::string_view>{"off", "light", "medium", "strong"}));
    EXPECT_EQ(labels, (std::vector<std::string_view>{"Off", "Light", "Medium", "Strong"}));
    EXPECT_EQ(HapticStrength::fromRaw("Medium"), std::nullopt);
}

struct SpacingCase {
    double gap;
    int ticks;
    // Printing the gap makes a failing case show its spacing in the test output.
    friend void PrintTo(const SpacingCase& c, std::ostream* os) { *os << c.gap; }
};

class TickSpacing : public HapticsTest, public testing::WithParamInterface<SpacingCase> {};

// No actuator was prepared, so both ticks land in the fallback. The second tick is kept only when
// the gap exceeds a limit between 0.029 and 0.031 seconds.
TEST_P(TickSpacing, CloseTicksAreDropped) {
    haptics.tick(HapticStrength::medium);
    scheduler.advance(GetParam().gap);
    haptics.tick(HapticStrength::medium);
    EXPECT_EQ(static_cast<int>(fallback.performed.size()), GetParam().ticks);
}

INSTANTIATE_TEST_SUITE_P(Gaps, TickSpacing,
                         testing::Values(SpacingCase{0.0, 1}, SpacingCase{0.02, 1}, SpacingCase{0.029, 1},
                                         SpacingCase{0.031, 2}, SpacingCase{0.04, 2}, SpacingCase{1.0, 2}),
                         [](const auto& info) {
                             // The gap in milliseconds, truncated, names each case. For example,
                             // 0.0 gives gap0ms and 1.0 gives gap1000ms.
                             return "gap" + std::to_string(static_cast<int>(info.param.gap * 1000)) + "ms";
                         });

// The first light tick fires at 100.0, and an off tick 0.5 s later does nothing. The immediate
// light tick is therefore measured against 100.0 and fires. Had the off tick moved lastTick to
// 100.5, the gap would be zero and that tick would be dropped.
TEST_F(HapticsTest, OffNeitherTicksNorMovesTheLastTick) {
    haptics.tick(HapticStrength::light);
    const double last = haptics.lastTick();
    scheduler.advance(0.5);
    haptics.tick(HapticStrength::off);
    EXPECT_EQ(haptics.lastTick(), last);
    EXPECT_EQ(fallback.performed.size(), 1u);
    haptics.tick(HapticStrength::light);
    EXPECT_EQ(fallback.performed.size(), 2u) << "an off tick does not hold back the next one";
}

// actuation is the text the fake module logs for this strength. pattern is the system feedback
// expected when no actuator is used.
struct StrengthCase {
    HapticStrength strength;
    const char* actuation;
    Pattern pattern;
    friend void PrintTo(const StrengthCase& c, std::ostream* os) { *os << c.strength.rawValue(); }
};

class Strengths : public HapticsTest, public testing::WithParamInterface<StrengthCase> {};

// No actuator was configured in the fake for device 0, so the tick must produce exactly one
// fallback pattern.
TEST_P(Strengths, WithoutActuatorUseTheSystemPattern) {
    haptics.prepare(0);
    haptics.tick(GetParam().strength);
    EXPECT_EQ(fallback.performed, std::vector<Pattern>{GetParam().pattern});
}

// The source must be started for deviceID to report 77. The expected actuations are 3 for light, 4
// for medium and 6 for strong, with no fallback pattern at all.
TEST_P(Strengths, WithActuatorActuateTheirID) {
    fake.addDevice(77, true, 0);
    fake.setActuator(77, 0, 0);
    ASSERT_TRUE(source.start());
    haptics.prepare(source.deviceID());
    ASSERT_TRUE(haptics.hasActuator());
    haptics.tick(GetParam().strength);
    EXPECT_TRUE(fallback.performed.empty());
    EXPECT_NE(fake.log().find(std::string("actuator:77 open ") + GetParam().actuation), std::string::npos)
        << fake.log();
}

// The actuator for 77 opens with result 0 but actuates with -5. That failure sends the tick to the
// same system pattern as having no actuator.
TEST_P(Strengths, FailedActuationFallsBack) {
    fake.setActuator(77, 0, -5);
    haptics.prepare(77);
    haptics.tick(GetParam().strength);
    EXPECT_EQ(fallback.performed, std::vector<Pattern>{GetParam().pattern});
}

INSTANTIATE_TEST_SUITE_P(All, Strengths,
                         testing::Values(StrengthCase{HapticStrength::light, "actuate:3", Pattern::alignment},
                                         StrengthCase{HapticStrength::medium, "actuate:4",
                                                      Pattern::levelChange},
                                         StrengthCase{HapticStrength::strong, "actuate:6", Pattern::generic}),
                         [](const auto& info) { return std::string(info.param.strength.rawValue()); });

// The open result is -1, so the actuator is released straight away. The log shows exactly one
// lookup, one open and one release.
TEST_F(HapticsTest, ActuatorThatWillNotOpenIsDropped) {
    fake.setActuator(5, -1, 0);
    haptics.prepare(5);
    EXPECT_FALSE(haptics.hasActuator());
    EXPECT_EQ(fake.log(), "actuator:5 open releaseActuator");
}

// The log order shows the actuator for 5 is released before device 6 is looked up. No open
// follows, because 6 has no actuator.
TEST_F(HapticsTest, PrepareDropsTheOldActuatorFirst) {
    fake.setActuator(5, 0, 0);
    haptics.prepare(5);
    haptics.prepare(6); // no actuator for 6
    EXPECT_FALSE(haptics.hasActuator());
    EXPECT_EQ(fake.log(), "actuator:5 open releaseActuator actuator:6");
}

// Both a missing module and one lacking the actuator functions leave haptics without an actuator.
// A strong tick then falls back to the generic pattern. Stderr is captured so the source's load
// message stays out of the test output.
TEST(HapticsWithoutModule, FallBackToTheSystem) {
    struct Case {
        const char* name;
        std::string path;
    };
    const Case cases[] = {{"no module", "/nonexistent/lib.so"},
                          {"no actuator functions",
                           std::string(FAKE_MT_DIR) + "/libsorrelwick_fake_multitouch_without_optional.so"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::internal::CaptureStderr();
        MultitouchSource source(c.path);
        testing::internal::GetCapturedStderr();
        FakeHapticFeedback fallback;
        VirtualScheduler scheduler(50.0);
        Haptics haptics(source, fallback, scheduler);
        haptics.prepare(9);
        EXPECT_FALSE(haptics.hasActuator());
        haptics.tick(HapticStrength::strong);
        EXPECT_EQ(fallback.performed, std::vector<Pattern>{Pattern::generic});
    }
}

// With no scheduler installed, Scheduler::main() must be a VirtualScheduler, and the clock is
// advanced before each tick so spacing never drops one. The fallback set after the shared instance
// exists still receives the medium tick. After it is cleared to nullptr, the light tick reaches
// nothing.
TEST(SharedHaptics, ReachTheSystemFeedbackInstalledAfterTheirFirstUse) {
    ASSERT_EQ(Shared<Scheduler>::installed(), nullptr);
    auto* clock = dynamic_cast<VirtualScheduler*>(&Scheduler::main());
    ASSERT_NE(clock, nullptr);
    testing::internal::CaptureStderr();
    Haptics& haptics = Haptics::shared(); // no module beside the test, so no actuator
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(&Haptics::shared(), &haptics);

    FakeHapticFeedback system;
    Haptics::setSharedFallback(&system);
    clock->advance(1.0);
    haptics.tick(HapticStrength::medium);
    Haptics::setSharedFallback(nullptr);
    clock->advance(1.0);
    haptics.tick(HapticStrength::light);
    EXPECT_EQ(system.performed, std::vector<Pattern>{Pattern::levelChange}) << "silent once uninstalled";
}

} // namespace
