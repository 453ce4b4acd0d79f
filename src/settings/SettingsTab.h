// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace sorrelwick {

/// The tabs of the settings window, in the picker's order; each reads as its title.
enum class SettingsTab { gestures, feel, eyes, general };

struct SettingsTabs {
    static constexpr std::array<SettingsTab, 4> allCases{SettingsTab::gestures, SettingsTab::feel,
                                                         SettingsTab::eyes, SettingsTab::general};

    static constexpr std::string_view title(SettingsTab tab) {
        switch (tab) {
        case SettingsTab::gestures:
            return "Gestures";
        case SettingsTab::feel:
            return "Feel";
        case SettingsTab::eyes:
            return "Eye care";
        case SettingsTab::general:
            return "General";
        }
        return {};
    }

    /// Exactly the four titles; anything else gives no tab.
    static constexpr std::optional<SettingsTab> fromTitle(std::string_view title) {
        for (SettingsTab tab : allCases)
            if (SettingsTabs::title(tab) == title) return tab;
        return std::nullopt;
    }
};

} // namespace sorrelwick
