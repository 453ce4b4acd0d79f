// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/desktop/DesktopTranslation.h"

#include "platform/EventFlags.h"

namespace sorrelwick::DesktopTranslation {

namespace {
// Flag masks from EventFlags; the table below compares whole flag words, so each row names the
// exact combination.
constexpr std::uint64_t shift = EventFlags::shift, control = EventFlags::control,
                        command = EventFlags::command;
using SK = ScreenshotKind;

// One key code with its exact modifier flags and what that combination means.
struct KeyEntry {
    std::uint16_t keyCode;
    std::uint64_t flags;
    KeyMeaning meaning;
};

const std::vector<KeyEntry>& keyTable() {
    // Built once on first call. Rows sharing a key code differ only in flags: adding control to a
    // screenshot combination sends the picture to the clipboard, and each RemappedKey row keeps
    // its key code while trading command for control.
    static const std::vector<KeyEntry> table = {
        {20, command | shift, Intent{DesktopIntent::Screenshot{SK::full, false}}},
        {20, control | command | shift, Intent{DesktopIntent::Screenshot{SK::full, true}}},
        {21, command | shift, AreaOrWindowScreenshot{false}},
        {21, control | command | shift, AreaOrWindowScreenshot{true}},
        {49, command, Intent{DesktopIntent::OpenLauncher{}}},
        {12, control | command, Intent{DesktopIntent::LockSession{}}},
        {123, control, Intent{DesktopIntent::SwitchWorkspace{-1}}},
        {124, control, Intent{DesktopIntent::SwitchWorkspace{+1}}},
        {27, command, RemappedKey{27, control, U'-'}},
        {24, command, RemappedKey{24, control, U'+'}},
        {6, command, RemappedKey{6, control, U'z'}},
        {6, command | shift, RemappedKey{6, control | shift, U'z'}},
    };
    return table;
}
} // namespace

// A linear search for an exact flag match: key 20 with control, command and shift finds the
// clipboard screenshot, while the same key with command alone, or with any further flag bit set,
// finds nothing and is posted as keys.
std::optional<KeyMeaning> key(std::uint16_t keyCode, std::uint64_t flags) {
    for (const auto& e : keyTable())
        if (e.keyCode == keyCode && e.flags == flags) return e.meaning;
    return std::nullopt;
}

// Arguments must match exactly: the Shortcuts tool with "run" and "Work" gives RunShortcut "Work",
// while "run" alone or with two names gives no value.
std::optional<Intent> launch(std::string_view path, const std::vector<std::string>& args) {
    if (path == PlatformTools::pmsetTool && args == std::vector<std::string>{"displaysleepnow"})
        return DesktopIntent::DisplayOff{};
    if (path == PlatformTools::missionControlTool && args == std::vector<std::string>{"1"})
        return DesktopIntent::ShowDesktop{};
    if (path == PlatformTools::shortcutsTool) {
        if (args == std::vector<std::string>{"list"}) return DesktopIntent::ListShortcuts{};
        if (args.size() == 2 && args[0] == "run") return DesktopIntent::RunShortcut{args[1]};
    }
    return std::nullopt;
}

// Only an exact path equal to the Mission Control application means something here.
std::optional<Intent> application(std::string_view path) {
    if (path == PlatformTools::missionControlApp) return DesktopIntent::Overview{};
    return std::nullopt;
}

// The script source must equal the known dark-mode script exactly; any other text, even one
// differing only in whitespace, has no meaning.
std::optional<Intent> script(std::string_view source) {
    if (source == PlatformTools::darkModeScript) return DesktopIntent::ToggleDarkMode{};
    return std::nullopt;
}

} // namespace sorrelwick::DesktopTranslation
