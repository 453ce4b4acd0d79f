// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/PlatformTools.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace sorrelwick {

/// What a key combination, tool or application of the system actions means on a Linux desktop,
/// when it means a system action rather than keys for the focused application.
namespace DesktopIntent {
struct Screenshot {
    ScreenshotKind kind;
    bool toClipboard;
    friend bool operator==(const Screenshot&, const Screenshot&) = default;
};
struct OpenLauncher {
    friend bool operator==(const OpenLauncher&, const OpenLauncher&) = default;
};
struct LockSession {
    friend bool operator==(const LockSession&, const LockSession&) = default;
};
struct SwitchWorkspace {
    int delta; // -1 previous, +1 next
    friend bool operator==(const SwitchWorkspace&, const SwitchWorkspace&) = default;
};
struct DisplayOff {
    friend bool operator==(const DisplayOff&, const DisplayOff&) = default;
};
struct Overview {
    friend bool operator==(const Overview&, const Overview&) = default;
};
struct ShowDesktop {
    friend bool operator==(const ShowDesktop&, const ShowDesktop&) = default;
};
struct ListShortcuts {
    friend bool operator==(const ListShortcuts&, const ListShortcuts&) = default;
};
struct RunShortcut {
    std::string name;
    friend bool operator==(const RunShortcut&, const RunShortcut&) = default;
};
struct ToggleDarkMode {
    friend bool operator==(const ToggleDarkMode&, const ToggleDarkMode&) = default;
};
} // namespace DesktopIntent

using Intent =
    std::variant<DesktopIntent::Screenshot, DesktopIntent::OpenLauncher, DesktopIntent::LockSession,
                 DesktopIntent::SwitchWorkspace, DesktopIntent::DisplayOff, DesktopIntent::Overview,
                 DesktopIntent::ShowDesktop, DesktopIntent::ListShortcuts, DesktopIntent::RunShortcut,
                 DesktopIntent::ToggleDarkMode>;

/// An application shortcut written with Command, posted in its Linux form (with Ctrl).
struct RemappedKey {
    std::uint16_t keyCode;
    std::uint64_t flags;
    /// The character the shortcut stands for, typed where the active layout has it; 0: the key.
    char32_t character = 0;
    friend bool operator==(const RemappedKey&, const RemappedKey&) = default;
};

/// The area screenshot combination: an area or, when a plain Space follows, a window.
struct AreaOrWindowScreenshot {
    bool toClipboard;
    friend bool operator==(const AreaOrWindowScreenshot&, const AreaOrWindowScreenshot&) = default;
};

using KeyMeaning = std::variant<Intent, RemappedKey, AreaOrWindowScreenshot>;

namespace DesktopTranslation {

/// The meaning of a key combination; no value: post it as keys.
std::optional<KeyMeaning> key(std::uint16_t keyCode, std::uint64_t flags);
/// The meaning of launching a tool with arguments; no value: start the tool itself.
std::optional<Intent> launch(std::string_view path, const std::vector<std::string>& args);
/// The meaning of opening an application; no value: open the file itself.
std::optional<Intent> application(std::string_view path);
/// The meaning of an automation script; no value: not one we know.
std::optional<Intent> script(std::string_view source);

} // namespace DesktopTranslation
} // namespace sorrelwick
