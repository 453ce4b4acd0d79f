// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/desktop/DesktopPlan.h"

#include <linux/input-event-codes.h>

#include <cstdlib>

namespace sorrelwick {

namespace {

// Items are split at ":" and compared letter by letter with bit 0x20 set on both sides, so "kde"
// matches "KDE" but "KDE-x" does not; an empty list matches nothing.
bool listHas(std::string_view list, std::string_view name) {
    while (!list.empty()) {
        auto colon = list.find(':');
        std::string_view item = list.substr(0, colon);
        if (item.size() == name.size()) {
            bool same = true;
            for (std::size_t i = 0; i < item.size(); ++i)
                if ((item[i] | 0x20) != (name[i] | 0x20)) same = false;
            if (same) return true;
        }
        if (colon == std::string_view::npos) break;
        list.remove_prefix(colon + 1);
    }
    return false;
}

using Shell = DesktopEnvironment::Shell;
using SK = ScreenshotKind;

// Both helpers build a plan of exactly one step.
std::vector<Step> command(std::vector<std::string> argv) {
    return {PlanStep::Command{std::move(argv)}};
}
std::vector<Step> keys(std::vector<int> k) {
    return {PlanStep::KeyTap{std::move(k)}};
}

// Invokes the named shortcut of the kwin component through the kglobalaccel service on the user
// bus, with busctl giving up after 2 seconds.
std::vector<Step> kdeShortcut(const char* name) {
    return command({"busctl", "--user", "--timeout=2", "call", "org.kde.kglobalaccel", "/component/kwin",
                    "org.kde.kglobalaccel.Component", "invokeShortcut", "s", name});
}

// One overload per Intent alternative; std::visit needs all of them, so an intent added without a
// plan does not compile.
struct Planner {
    const DesktopEnvironment& env;

    std::vector<Step> operator()(const DesktopIntent::Screenshot& s) const {
        if (env.shell == Shell::kde) {
            std::vector<std::string> argv{"spectacle", "-b", "-n"};
            // Full screen maps to -f, window to -a, and every other kind to -r.
            argv.push_back(s.kind == SK::full ? "-f" : s.kind == SK::window ? "-a" : "-r");
            if (s.toClipboard) argv.push_back("-c"); // --clipboard before Spectacle 24, --copy-image after
            return command(argv);
        }
        // The Print-key conventions of GNOME 42 and later, which save the picture and also put it
        // on the clipboard; many other desktops bind Print the same way.
        switch (s.kind) {
        case SK::full:
            return keys({KEY_LEFTSHIFT, KEY_SYSRQ});
        case SK::window:
            return keys({KEY_LEFTALT, KEY_SYSRQ});
        case SK::selection:
            return keys({KEY_SYSRQ});
        }
        // Reached only for a kind outside the three handled above, which plans nothing.
        return {};
    }
    std::vector<Step> operator()(const DesktopIntent::OpenLauncher&) const {
        if (env.shell == Shell::kde)
            return command({"busctl", "--user", "--timeout=2", "call", "org.kde.krunner", "/App",
                            "org.kde.krunner.App", "display"});
        // Every shell other than KDE gets a tap of the left Meta key alone.
        return keys({KEY_LEFTMETA});
    }
    std::vector<Step> operator()(const DesktopIntent::LockSession&) const {
        return command({"loginctl", "lock-session"});
    }
    std::vector<Step> operator()(const DesktopIntent::SwitchWorkspace& w) const {
        // An X11 session uses the EWMH step whatever the shell, and X11Desktop carries it out.
        if (env.x11) return {PlanStep::SwitchDesktopX11{w.delta}};
        // A delta of zero counts as next, both here and for sway below.
        int arrow = w.delta < 0 ? KEY_LEFT : KEY_RIGHT;
        if (env.shell == Shell::kde) return keys({KEY_LEFTCTRL, KEY_LEFTMETA, arrow});
        if (env.shell == Shell::gnome) return keys({KEY_LEFTCTRL, KEY_LEFTALT, arrow});
        if (env.shell == Shell::sway)
            return command(
                {"swaymsg", w.delta < 0 ? "workspace prev_on_output" : "workspace next_on_output"});
        // Other Wayland shells plan nothing, which DesktopActions reports.
        return {};
    }
    std::vector<Step> operator()(const DesktopIntent::DisplayOff&) const {
        // An X11 session switches the screen off through xset whatever the shell.
        if (env.x11) return command({"xset", "dpms", "force", "off"});
        switch (env.shell) {
        case Shell::gnome:
            return command({"busctl", "--user", "--timeout=2", "set-property",
                            "org.gnome.Mutter.DisplayConfig", "/org/gnome/Mutter/DisplayConfig",
                            "org.gnome.Mutter.DisplayConfig", "PowerSaveMode", "i", "1"});
        case Shell::kde:
            return command({"kscreen-doctor", "--dpms", "off"});
        case Shell::sway:
            return command({"swaymsg", "output * power off"});
        case Shell::other:
            // Other Wayland compositors are asked through wlopm for every output; startTool
            // reports it when wlopm is not installed.
            return command({"wlopm", "--off", "*"});
        }
        return {};
    }
    std::vector<Step> operator()(const DesktopIntent::Overview&) const {
        if (env.shell == Shell::gnome) return keys({KEY_LEFTMETA});
        if (env.shell == Shell::kde) return kdeShortcut("Overview");
        return {};
    }
    std::vector<Step> operator()(const DesktopIntent::ShowDesktop&) const {
        if (env.x11) return {PlanStep::ToggleShowingDesktopX11{}};
        if (env.shell == Shell::kde) return kdeShortcut("Show Desktop");
        return {};
    }
    // Both Shortcuts intents plan nothing; DesktopActions serves them from the Shortcuts folder.
    std::vector<Step> operator()(const DesktopIntent::ListShortcuts&) const { return {}; }
    std::vector<Step> operator()(const DesktopIntent::RunShortcut&) const { return {}; }
    std::vector<Step> operator()(const DesktopIntent::ToggleDarkMode&) const {
        // Only KDE reads and applies colour schemes through its own tools; every other shell goes
        // through gsettings.
        return {PlanStep::ToggleColorScheme{env.shell == Shell::kde}};
    }
};

} // namespace

DesktopEnvironment DesktopEnvironment::from(std::string_view currentDesktop, std::string_view sessionType,
                                            bool hasDisplay, bool hasWaylandDisplay) {
    DesktopEnvironment env;
    // Order settles lists naming several desktops: KDE wins over sway, and sway over GNOME or
    // Unity, so "ubuntu:GNOME" gives gnome and "GNOME:KDE" gives kde.
    if (listHas(currentDesktop, "KDE"))
        env.shell = Shell::kde;
    else if (listHas(currentDesktop, "sway"))
        env.shell = Shell::sway;
    else if (listHas(currentDesktop, "GNOME") || listHas(currentDesktop, "Unity"))
        env.shell = Shell::gnome;
    // Session type "x11" takes DISPLAY alone; an empty type guesses X11 only with DISPLAY set and
    // WAYLAND_DISPLAY unset; any other type leaves x11 false.
    if (sessionType == "x11")
        env.x11 = hasDisplay;
    else if (sessionType.empty())
        env.x11 = hasDisplay && !hasWaylandDisplay;
    return env;
}

DesktopEnvironment DesktopEnvironment::current() {
    // An unset variable reads as empty, so DISPLAY set to "" counts as absent.
    auto get = [](const char* name) -> std::string_view {
        const char* v = std::getenv(name);
        return v ? v : "";
    };
    return from(get("XDG_CURRENT_DESKTOP"), get("XDG_SESSION_TYPE"), !get("DISPLAY").empty(),
                !get("WAYLAND_DISPLAY").empty());
}

std::vector<Step> planFor(const Intent& intent, const DesktopEnvironment& env) {
    return std::visit(Planner{env}, intent);
}

} // namespace sorrelwick
