// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/desktop/DesktopTranslation.h"
#include "actions/SystemActions.h"
#include "platform/linux/desktop/DesktopPlan.h"

#include <gtest/gtest.h>

namespace sorrelwick {
namespace {

using SK = SystemActions::ScreenshotKind;
namespace DI = DesktopIntent;

// meaning is std::nullopt when the key is passed to the application unchanged.
struct KeyCase {
    std::uint16_t keyCode;
    std::uint64_t flags;
    std::optional<KeyMeaning> meaning;
};

// Only exact flag values match. Key 20 with 0x120000 is a screenshot to a file and with 0x160000
// to the clipboard, but with 0x100000 nothing. A remapped key swaps 0x100000 for 0x40000 and keeps
// the other bit, so 6 with 0x120000 becomes 0x60000, while 0x140000 gives nothing.
TEST(DesktopTranslation, KeyCombinations) {
    const KeyCase cases[] = {
        // The screenshot combinations, to a file and to the clipboard.
        {20, 0x120000, Intent{DI::Screenshot{SK::full, false}}},
        {20, 0x160000, Intent{DI::Screenshot{SK::full, true}}},
        {21, 0x120000, AreaOrWindowScreenshot{false}},
        {21, 0x160000, AreaOrWindowScreenshot{true}},
        {49, 0x100000, Intent{DI::OpenLauncher{}}},
        {12, 0x140000, Intent{DI::LockSession{}}},
        // The desktop stepper.
        {123, 0x40000, Intent{DI::SwitchWorkspace{-1}}},
        {124, 0x40000, Intent{DI::SwitchWorkspace{+1}}},
        // Stepper shortcuts that use Command become their Ctrl forms.
        {27, 0x100000, RemappedKey{27, 0x40000, U'-'}},
        {24, 0x100000, RemappedKey{24, 0x40000, U'+'}},
        {6, 0x100000, RemappedKey{6, 0x40000, U'z'}},
        {6, 0x120000, RemappedKey{6, 0x60000, U'z'}},
        // The other steppers are keys for the application as they are.
        {48, 0x60000, std::nullopt},
        {48, 0x40000, std::nullopt},
        {123, 0, std::nullopt},
        {124, 0, std::nullopt},
        {121, 0, std::nullopt},
        {116, 0, std::nullopt},
        // Near misses: any other flag set is not the system combination.
        {20, 0x100000, std::nullopt},
        {21, 0x1E0000, std::nullopt},
        {49, 0, std::nullopt},
        {49, 0x140000, std::nullopt},
        {12, 0x100000, std::nullopt},
        {123, 0x60000, std::nullopt},
        {6, 0x140000, std::nullopt},
        {22, 0x120000, std::nullopt},
    };
    // Flags are printed in hex so that a failing row can be found in the table.
    for (const auto& c : cases)
        EXPECT_EQ(DesktopTranslation::key(c.keyCode, c.flags), c.meaning)
            << c.keyCode << " / " << std::hex << c.flags;
}

// launch matches the full tool path and the exact argument list. /usr/local/bin/shortcuts does not
// match, and "run" needs exactly one name. That name becomes the RunShortcut text unchanged,
// including "; rm x".
TEST(DesktopTranslation, ToolsApplicationsAndScripts) {
    using Args = std::vector<std::string>;
    // Copied into a std::string because launch is called with it as the tool path.
    const std::string mc = std::string(SystemActions::missionControlTool);
    EXPECT_EQ(DesktopTranslation::launch("/usr/bin/pmset", Args{"displaysleepnow"}),
              Intent{DI::DisplayOff{}});
    EXPECT_EQ(DesktopTranslation::launch(mc, Args{"1"}), Intent{DI::ShowDesktop{}});
    EXPECT_EQ(DesktopTranslation::launch("/usr/bin/shortcuts", Args{"list"}), Intent{DI::ListShortcuts{}});
    EXPECT_EQ(DesktopTranslation::launch("/usr/bin/shortcuts", Args{"run", "Night; rm x"}),
              Intent{DI::RunShortcut{"Night; rm x"}});
    EXPECT_EQ(DesktopTranslation::application("/System/Applications/Mission Control.app"),
              Intent{DI::Overview{}});
    EXPECT_EQ(DesktopTranslation::script(SystemActions::darkModeScript), Intent{DI::ToggleDarkMode{}});

    // Anything else is not a system action.
    EXPECT_EQ(DesktopTranslation::launch("/usr/bin/pmset", Args{"sleepnow"}), std::nullopt);
    EXPECT_EQ(DesktopTranslation::launch(mc, Args{}), std::nullopt);
    EXPECT_EQ(DesktopTranslation::launch("/usr/bin/shortcuts", Args{"run"}), std::nullopt);
    EXPECT_EQ(DesktopTranslation::launch("/usr/bin/shortcuts", Args{"run", "a", "b"}), std::nullopt);
    EXPECT_EQ(DesktopTranslation::launch("/usr/local/bin/shortcuts", Args{"list"}), std::nullopt);
    EXPECT_EQ(DesktopTranslation::application("/usr/share/applications/org.gnome.Terminal.desktop"),
              std::nullopt);
    EXPECT_EQ(DesktopTranslation::script("display dialog \"hi\""), std::nullopt);
}

// Traced from the rows, the second field (true in the constants named ...X11 below) is true only
// with a display, with the wayland flag unset, and with session "x11" or empty. "tty" gives false.
// Shell names match regardless of case and inside a colon list such as "ubuntu:GNOME".
TEST(DesktopEnvironment, FromTheEnvironmentVariables) {
    using Shell = DesktopEnvironment::Shell;
    struct Case {
        const char* desktop;
        const char* session;
        bool display, wayland;
        DesktopEnvironment env;
    };
    const Case cases[] = {
        {"GNOME", "wayland", true, true, {Shell::gnome, false}},
        {"ubuntu:GNOME", "x11", true, false, {Shell::gnome, true}},
        {"KDE", "wayland", false, true, {Shell::kde, false}},
        {"KDE", "x11", true, false, {Shell::kde, true}},
        {"sway", "wayland", false, true, {Shell::sway, false}},
        {"XFCE", "", true, false, {Shell::other, true}},
        {"", "", true, true, {Shell::other, false}},
        {"", "x11", false, false, {Shell::other, false}},
        {"gnome", "tty", true, false, {Shell::gnome, false}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DesktopEnvironment::from(c.desktop, c.session, c.display, c.wayland), c.env)
            << c.desktop << " / " << c.session;
}

// An empty steps list means the intent does nothing on that desktop.
struct PlanCase {
    Intent intent;
    DesktopEnvironment env;
    std::vector<Step> steps;
};

// Screenshots on GNOME and other desktops are key taps whatever the display server or clipboard
// flag. KDE runs spectacle, with -c added for the clipboard. Workspace switching uses the X11 step
// on any X11 desktop and key taps or swaymsg on Wayland. Other Wayland desktops do nothing.
TEST(DesktopPlan, WhatEachIntentDoesOnEachDesktop) {
    using Shell = DesktopEnvironment::Shell;
    using PlanStep::Command;
    using PlanStep::KeyTap;
    const DesktopEnvironment gnomeX11{Shell::gnome, true}, gnomeWayland{Shell::gnome, false},
        kdeX11{Shell::kde, true}, kdeWayland{Shell::kde, false}, sway{Shell::sway, false},
        otherX11{Shell::other, true}, otherWayland{Shell::other, false};
    // Names for the key numbers that KeyTap steps hold, so the rows below can be read.
    const int print = 99, shift = 42, alt = 56, ctrl = 29, super = 125, left = 105, right = 106;
    // Builds the busctl call that invokes a KWin shortcut by name. Overview and Show Desktop on
    // KDE Wayland use it.
    auto kwin = [](const char* name) {
        return Command{{"busctl", "--user", "--timeout=2", "call", "org.kde.kglobalaccel", "/component/kwin",
                        "org.kde.kglobalaccel.Component", "invokeShortcut", "s", name}};
    };
    const PlanCase cases[] = {
        {DI::Screenshot{SK::full, false}, gnomeWayland, {KeyTap{{shift, print}}}},
        {DI::Screenshot{SK::full, true}, gnomeX11, {KeyTap{{shift, print}}}},
        {DI::Screenshot{SK::selection, false}, gnomeWayland, {KeyTap{{print}}}},
        {DI::Screenshot{SK::window, true}, otherX11, {KeyTap{{alt, print}}}},
        {DI::Screenshot{SK::full, false}, kdeWayland, {Command{{"spectacle", "-b", "-n", "-f"}}}},
        {DI::Screenshot{SK::selection, true}, kdeX11, {Command{{"spectacle", "-b", "-n", "-r", "-c"}}}},
        {DI::Screenshot{SK::window, false}, kdeX11, {Command{{"spectacle", "-b", "-n", "-a"}}}},
        {DI::OpenLauncher{}, gnomeWayland, {KeyTap{{super}}}},
        {DI::OpenLauncher{},
         kdeWayland,
         {Command{{"busctl", "--user", "--timeout=2", "call", "org.kde.krunner", "/App",
                   "org.kde.krunner.App", "display"}}}},
        {DI::LockSession{}, sway, {Command{{"loginctl", "lock-session"}}}},
        {DI::LockSession{}, gnomeX11, {Command{{"loginctl", "lock-session"}}}},
        {DI::SwitchWorkspace{-1}, otherX11, {PlanStep::SwitchDesktopX11{-1}}},
        {DI::SwitchWorkspace{+1}, kdeX11, {PlanStep::SwitchDesktopX11{+1}}},
        {DI::SwitchWorkspace{+1}, gnomeWayland, {KeyTap{{ctrl, alt, right}}}},
        {DI::SwitchWorkspace{-1}, kdeWayland, {KeyTap{{ctrl, super, left}}}},
        {DI::SwitchWorkspace{-1}, sway, {Command{{"swaymsg", "workspace prev_on_output"}}}},
        {DI::SwitchWorkspace{+1}, otherWayland, {}},
        {DI::DisplayOff{}, gnomeX11, {Command{{"xset", "dpms", "force", "off"}}}},
        {DI::DisplayOff{},
         gnomeWayland,
         {Command{{"busctl", "--user", "--timeout=2", "set-property", "org.gnome.Mutter.DisplayConfig",
                   "/org/gnome/Mutter/DisplayConfig", "org.gnome.Mutter.DisplayConfig", "PowerSaveMode", "i",
                   "1"}}}},
        {DI::DisplayOff{}, kdeWayland, {Command{{"kscreen-doctor", "--dpms", "off"}}}},
        {DI::DisplayOff{}, sway, {Command{{"swaymsg", "output * power off"}}}},
        {DI::DisplayOff{}, otherWayland, {Command{{"wlopm", "--off", "*"}}}},
        {DI::Overview{}, gnomeX11, {KeyTap{{super}}}},
        {DI::Overview{}, kdeWayland, {kwin("Overview")}},
        {DI::Overview{}, otherX11, {}},
        {DI::ShowDesktop{}, otherX11, {PlanStep::ToggleShowingDesktopX11{}}},
        {DI::ShowDesktop{}, kdeWayland, {kwin("Show Desktop")}},
        {DI::ShowDesktop{}, gnomeWayland, {}},
        {DI::ToggleDarkMode{}, gnomeWayland, {PlanStep::ToggleColorScheme{false}}},
        {DI::ToggleDarkMode{}, kdeX11, {PlanStep::ToggleColorScheme{true}}},
        {DI::ListShortcuts{}, gnomeX11, {}},
        {DI::RunShortcut{"x"}, gnomeX11, {}},
    };
    // Indexed rather than range-for, so a failure reports the case number.
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(planFor(cases[i].intent, cases[i].env), cases[i].steps) << "case " << i;
}

} // namespace
} // namespace sorrelwick
