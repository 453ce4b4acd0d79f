// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string_view>

namespace sorrelwick {

/// What a screenshot covers.
enum class ScreenshotKind { full, selection, window };

/// The platform tools and script the actions name, in the form the actions use them; the process
/// and script adapters say what each one does on this system.
struct PlatformTools {
    static constexpr std::string_view missionControlApp = "/System/Applications/Mission Control.app";
    static constexpr std::string_view missionControlTool =
        "/System/Applications/Mission Control.app/Contents/MacOS/Mission Control";
    static constexpr std::string_view pmsetTool = "/usr/bin/pmset";
    static constexpr std::string_view shortcutsTool = "/usr/bin/shortcuts";
    static constexpr std::string_view darkModeScript =
        "tell application \"System Events\" to tell appearance "
        "preferences to set dark mode to not dark mode";
};

} // namespace sorrelwick
