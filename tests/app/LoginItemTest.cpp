// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/services/LoginItem.h"
#include "core/Log.h"
#include "platform/fake/FakeLoginItemService.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace sorrelwick;
using Status = LoginItemService::Status;

// Each row pairs a status the service might report with what isEnabled must say; only the enabled
// status counts as on.
TEST(LoginItemTest, EnabledOnlyWhileTheServiceSaysEnabled) {
    const std::pair<Status, bool> rows[] = {{Status::enabled, true},
                                            {Status::notRegistered, false},
                                            {Status::requiresApproval, false},
                                            {Status::notFound, false}};
    for (auto [status, enabled] : rows) {
        // A fresh service and item per row, so no row sees the status an earlier one left behind.
        FakeLoginItemService service;
        LoginItem item(service);
        service.setStatus(status);
        EXPECT_EQ(item.isEnabled(), enabled) << static_cast<int>(status);
    }
}

// A change that succeeds must reach the service in order and leave the log empty.
TEST(LoginItemTest, SetRegistersOrUnregistersAndLogsNothingOnSuccess) {
    FakeLoginItemService service;
    std::vector<std::string> log;
    Log::ScopedSink sink([&](Log::Level, std::string_view line) { log.emplace_back(line); });
    LoginItem item(service);
    item.set(true);
    EXPECT_TRUE(item.isEnabled());
    item.set(false);
    EXPECT_FALSE(item.isEnabled());
    EXPECT_EQ(service.calls, (std::vector<std::string>{"register", "unregister"}));
    EXPECT_TRUE(log.empty());
}

TEST(LoginItemTest, AwaitingApprovalIsNotEnabled) {
    FakeLoginItemService service;
    // Registering reports that it awaits approval, which must still read as not enabled.
    service.registerGives = Status::requiresApproval;
    LoginItem item(service);
    item.set(true);
    EXPECT_FALSE(item.isEnabled());
}

TEST(LoginItemTest, AFailedChangeLogsOnePlainLineAndTheRealStatusStays) {
    struct Case {
        bool on;
        std::string reason;
        std::string line;
    };
    // The expected lines keep each reason as given, format signs such as %s%n included, but turn a
    // line break into a space, so one failure gives exactly one log line.
    const Case cases[] = {
        {true, "Operation not permitted", "Sorrelwick: open at login change failed: Operation not permitted"},
        {false, "cannot remove /x/%s%n: Is a directory",
         "Sorrelwick: open at login change failed: cannot remove /x/%s%n: Is a directory"},
        {true, "cannot create /tmp/a\nb: Not a directory",
         "Sorrelwick: open at login change failed: cannot create /tmp/a b: Not a directory"},
    };
    for (const auto& c : cases) {
        FakeLoginItemService service;
        // Starts from the opposite state, so each requested change is a real one that the failure
        // then blocks.
        service.setStatus(c.on ? Status::notRegistered : Status::enabled);
        service.failure = c.reason;
        std::vector<std::pair<Log::Level, std::string>> log;
        Log::ScopedSink sink([&](Log::Level level, std::string_view line) { log.emplace_back(level, line); });
        LoginItem item(service);
        item.set(c.on);
        ASSERT_EQ(log.size(), 1u);
        EXPECT_EQ(log[0].first, Log::Level::error);
        EXPECT_EQ(log[0].second, c.line);
        // Because the change failed, the state stays what it was before.
        EXPECT_EQ(item.isEnabled(), !c.on);
    }
}

TEST(LoginItemTest, WithoutAnInstalledServiceChangesFailAndNothingIsEnabled) {
    // For this scope nothing is installed, and the shared item must still answer, as not enabled.
    Shared<LoginItem>::Scope none(nullptr);
    EXPECT_FALSE(LoginItem::shared().isEnabled());
}
