/*
 * Checks that EyeBreak reads its idle time from whatever idle-time source is installed, asks that
 * source afresh on each call, and answers zero when no source is installed or the source cannot
 * give an answer.
 */
#include "app/EyeBreak.h"
#include "platform/fake/FakeIdleTime.h"

#include <gtest/gtest.h>

using namespace sorrelwick;

TEST(EyeBreak, IdleSecondsComeFromTheInstalledSourceElseZero) {
    EXPECT_EQ(EyeBreak::idleSeconds(), 0.0) << "nothing installed";

    FakeIdleTime idle(42.5);
    EyeBreak::setIdleTime(&idle);
    EXPECT_EQ(EyeBreak::idleSeconds(), 42.5);
    EXPECT_EQ(idle.asked, 1) << "read afresh each time, never cached";
    idle.answer = 0.25;
    EXPECT_EQ(EyeBreak::idleSeconds(), 0.25);

    idle.answer = std::nullopt;
    EXPECT_EQ(EyeBreak::idleSeconds(), 0.0) << "a source that cannot tell counts as no idle time";
    EyeBreak::setIdleTime(nullptr);
    EXPECT_EQ(EyeBreak::idleSeconds(), 0.0);
}
