// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/AppViews.h"

#include "app/services/LoginItem.h"
#include "app/services/UsagePing.h"
#include "model/Preferences.h"
#include "ui/app/Windows.h"
#include "ui/menu/MenuView.h"
#include "ui/menu/OnboardingView.h"
#include "ui/settings/SettingsView.h"

#include <QCoreApplication>

namespace sorrelwick {

// The two signals reach the shared settings window and the application's quit, so the menu needs
// nothing passed in.
QWidget* AppViews::menu() {
    auto* view = new MenuView;
    view->settingsRequested.connect([] { Windows::shared().showSettings(); });
    view->quitRequested.connect([] { QCoreApplication::quit(); });
    return view;
}

QWidget* AppViews::settings() {
    return new SettingsView(settingsPorts(), Preferences::shared());
}

SettingsPorts AppViews::settingsPorts() {
    SettingsPorts ports;
    // The lambdas look up LoginItem::shared() on each call rather than once here, so they follow
    // whichever instance is current at that moment.
    ports.loginItemEnabled = [] { return LoginItem::shared().isEnabled(); };
    ports.setLoginItem = [](bool on) { LoginItem::shared().set(on); };
    ports.makerDomain = makerDomain(UsagePing::builtInEndpoint());
    return ports;
}

std::string AppViews::makerDomain(const std::optional<std::string>& usageEndpoint) {
    if (!usageEndpoint) return {};
    std::string host = *usageEndpoint;
    if (const auto scheme = host.find("://"); scheme != std::string::npos) host.erase(0, scheme + 3);
    host = host.substr(0, host.find_first_of("/:"));
    return host;
}

QWidget* AppViews::welcome(std::function<void()> onDone) {
    return new OnboardingView(std::move(onDone));
}

} // namespace sorrelwick
