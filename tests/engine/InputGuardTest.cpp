// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/InputGuard.h"
#include "platform/fake/FakeEventTap.h"

#include <gtest/gtest.h>

#include <ostream>

#include <string>

using namespace sorrelwick;
using Type = EventTap::EventType;

namespace {

// One row of the handling table: which callback, if any, the event consults, whether a yes answer
// drops the event, and how many extra enable calls the event causes.
struct EventCase {
    const char* name;
    Type type;
    const char* asked; // which question, or "" for none
    bool droppedWhenYes;
    int enables; // extra enables caused by the event
    friend void PrintTo(const EventCase& c, std::ostream* os) { *os << c.name; }
};

class InputGuardEvents : public testing::TestWithParam<EventCase> {};

// Each row runs twice, once answering no and once yes. deliver reports a drop only when the answer
// is yes and the row drops on yes. Every callback appends its name, so asked shows exactly which
// callbacks ran and how often.
TEST_P(InputGuardEvents, FollowTheHandlingTable) {
    const EventCase& c = GetParam();
    for (bool answer : {false, true}) {
        SCOPED_TRACE(answer ? "answers yes" : "answers no");
        FakeEventTap tap;
        InputGuard guard(tap);
        std::string asked;
        guard.onMouseDown = [&] {
            asked += "down";
            return answer;
        };
        guard.onMouseUp = [&] {
            asked += "up";
            return answer;
        };
        guard.isDragging = [&] {
            asked += "drag";
            return answer;
        };
        ASSERT_TRUE(guard.install());
        const int enablesBefore = tap.enableCalls;
        EXPECT_EQ(tap.deliver(c.type), answer && c.droppedWhenYes);
        EXPECT_EQ(asked, c.asked);
        // Only the two disable notices re-enable the tap, once each, and neither asks any
        // question.
        EXPECT_EQ(tap.enableCalls - enablesBefore, c.enables);
    }
}

// The casts of 3 and 5 give types outside the three left-button events. They ask nothing, are
// never dropped, and cause no enables.
INSTANTIATE_TEST_SUITE_P(
    Table, InputGuardEvents,
    testing::Values(EventCase{"LeftDown", Type::leftMouseDown, "down", true, 0},
                    EventCase{"LeftUp", Type::leftMouseUp, "up", true, 0},
                    EventCase{"LeftDragged", Type::leftMouseDragged, "drag", true, 0},
                    EventCase{"DisabledByTimeout", Type::tapDisabledByTimeout, "", false, 1},
                    EventCase{"DisabledByUserInput", Type::tapDisabledByUserInput, "", false, 1},
                    EventCase{"RightDown", static_cast<Type>(3), "", false, 0},
                    EventCase{"MouseMoved", static_cast<Type>(5), "", false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// With no callbacks assigned, all three left-button events pass.
TEST(InputGuard, UnsetQuestionsLetEverythingPass) {
    FakeEventTap tap;
    InputGuard guard(tap);
    ASSERT_TRUE(guard.install());
    for (Type t : {Type::leftMouseDown, Type::leftMouseUp, Type::leftMouseDragged})
        EXPECT_FALSE(tap.deliver(t));
}

// One install creates a tap for exactly the three left-button event types, attaches it, and
// enables it once. A second install still answers true but creates nothing new.
TEST(InputGuard, InstallCreatesOnceForLeftButtonEventsAndEnables) {
    FakeEventTap tap;
    InputGuard guard(tap);
    EXPECT_FALSE(guard.isInstalled());
    ASSERT_TRUE(guard.install());
    EXPECT_TRUE(guard.isInstalled());
    EXPECT_TRUE(tap.attached);
    EXPECT_EQ(tap.enableCalls, 1);
    EXPECT_EQ(tap.types, (std::vector<Type>{Type::leftMouseDown, Type::leftMouseUp, Type::leftMouseDragged}));
    EXPECT_TRUE(guard.install());
    EXPECT_EQ(tap.createCalls, 1);
}

// A failed create leaves the guard uninstalled and never enables the tap. A later install tries
// again and succeeds once creation works.
TEST(InputGuard, FailedInstallIsRetried) {
    FakeEventTap tap;
    tap.canCreate = false;
    InputGuard guard(tap);
    EXPECT_FALSE(guard.install());
    EXPECT_FALSE(guard.isInstalled());
    EXPECT_EQ(tap.enableCalls, 0);
    tap.canCreate = true;
    EXPECT_TRUE(guard.install());
    EXPECT_TRUE(guard.isInstalled());
}

} // namespace
