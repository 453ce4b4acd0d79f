// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/settings/SettingsPorts.h"

#include <functional>
#include <optional>
#include <string>

class QWidget;

namespace sorrelwick {

/// The views the shell hosts: the menu window's, the settings window's and the welcome window's.
struct AppViews {
    static QWidget* menu();
    static QWidget* settings();
    static QWidget* welcome(std::function<void()> onDone);

    /// What the settings view reaches above the ui library: open at login and the maker's name.
    static SettingsPorts settingsPorts();
    /// The host of the usage count's address, which names the maker in the settings; empty without one.
    static std::string makerDomain(const std::optional<std::string>& usageEndpoint);
};

} // namespace sorrelwick
