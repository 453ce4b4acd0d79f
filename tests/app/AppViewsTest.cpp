// SPDX-License-Identifier: GPL-3.0-or-later
// What the composition root hands the settings view.

#include "app/AppViews.h"

#include "app/services/LoginItem.h"
#include "platform/fake/FakeLoginItemService.h"

#include <gtest/gtest.h>

using namespace sorrelwick;

TEST(AppViews, MakerDomainIsTheUsageHostWithoutPortOrPath) {
    // Each case pairs a usage endpoint with the domain makerDomain must return: no endpoint gives
    // an empty domain, and a port such as 8443 is dropped along with the path.
    const std::pair<std::optional<std::string>, std::string> cases[] = {
        {std::nullopt, ""},
        {"https://usage.example.org/api/ping", "usage.example.org"},
        {"https://usage.example.org:8443/api/ping", "usage.example.org"},
    };
    for (const auto& [endpoint, domain] : cases)
        EXPECT_EQ(AppViews::makerDomain(endpoint), domain) << endpoint.value_or("none");
}

TEST(AppViews, SettingsReachOpenAtLoginThroughTheInstalledLoginItem) {
    FakeLoginItemService service;
    service.setStatus(LoginItemService::Status::enabled);
    LoginItem login(service);
    // The ports are made after this Scope installs login, and the checks below depend on them
    // reaching the fake service through it.
    Shared<LoginItem>::Scope installed(login);

    const SettingsPorts ports = AppViews::settingsPorts();
    EXPECT_TRUE(ports.isLoginItemEnabled());
    // Turning the item off records one unregister call, and the next read of isLoginItemEnabled
    // already reports the change.
    ports.changeLoginItem(false);
    EXPECT_EQ(service.calls, std::vector<std::string>({"unregister"}));
    EXPECT_FALSE(ports.isLoginItemEnabled());
    ports.changeLoginItem(true);
    EXPECT_EQ(service.calls, std::vector<std::string>({"unregister", "register"}));
    EXPECT_TRUE(ports.isLoginItemEnabled());
}
