// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/linux/desktop/DesktopTranslation.h"

#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace sorrelwick {

/// Which desktop and session we run in, as the environment tells.
struct DesktopEnvironment {
    enum class Shell { gnome, kde, sway, other };
    Shell shell = Shell::other;
    bool x11 = false;

    /// From XDG_CURRENT_DESKTOP (a colon-separated list), XDG_SESSION_TYPE and whether DISPLAY and
    /// WAYLAND_DISPLAY are set.
    static DesktopEnvironment from(std::string_view currentDesktop, std::string_view sessionType,
                                   bool hasDisplay, bool hasWaylandDisplay);
    static DesktopEnvironment current();
    friend bool operator==(const DesktopEnvironment&, const DesktopEnvironment&) = default;
};

/// The steps that carry out a desktop intent.
namespace PlanStep {
/// A program (looked up in PATH) and its arguments, started without a shell and not waited for.
struct Command {
    std::vector<std::string> argv;
    friend bool operator==(const Command&, const Command&) = default;
};
/// Evdev keys pressed in this order and released in reverse.
struct KeyTap {
    std::vector<int> keys;
    friend bool operator==(const KeyTap&, const KeyTap&) = default;
};
struct SwitchDesktopX11 {
    int delta;
    friend bool operator==(const SwitchDesktopX11&, const SwitchDesktopX11&) = default;
};
struct ToggleShowingDesktopX11 {
    friend bool operator==(const ToggleShowingDesktopX11&, const ToggleShowingDesktopX11&) = default;
};
struct ToggleColorScheme {
    bool kde;
    friend bool operator==(const ToggleColorScheme&, const ToggleColorScheme&) = default;
};
} // namespace PlanStep

using Step = std::variant<PlanStep::Command, PlanStep::KeyTap, PlanStep::SwitchDesktopX11,
                          PlanStep::ToggleShowingDesktopX11, PlanStep::ToggleColorScheme>;

/// How an intent is done on this desktop; empty when the desktop offers no way (and for the
/// Shortcuts intents, which the Shortcuts folder serves).
std::vector<Step> planFor(const Intent& intent, const DesktopEnvironment& env);

} // namespace sorrelwick
