// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sorrelwick {

/// The command-line flags, each matched as a whole argument anywhere on the line.
struct LaunchOptions {
    bool selfTest = false;
    bool probe = false;
    bool glowTest = false;
    bool eyeBreakTest = false;
    bool snapshot = false;
    bool help = false;
    bool version = false;
    /// The argument after "--snapshot", when there is one.
    std::optional<std::string> snapshotDirectory;

    static LaunchOptions parse(const std::vector<std::string_view>& arguments) {
        LaunchOptions o;
        for (std::size_t i = 0; i < arguments.size(); ++i) {
            const std::string_view a = arguments[i];
            if (a == "--selftest")
                o.selfTest = true;
            else if (a == "--probe")
                o.probe = true;
            else if (a == "--glow-test")
                o.glowTest = true;
            else if (a == "--eyebreak-test")
                o.eyeBreakTest = true;
            else if (a == "--help" || a == "-h")
                o.help = true;
            else if (a == "--version")
                o.version = true;
            else if (a == "--snapshot") {
                o.snapshot = true;
                if (i + 1 < arguments.size()) o.snapshotDirectory = std::string(arguments[i + 1]);
            }
        }
        return o;
    }

    static LaunchOptions parse(int argc, char** argv) {
        std::vector<std::string_view> arguments;
        for (int i = 1; i < argc; ++i)
            arguments.emplace_back(argv[i]);
        return parse(arguments);
    }

    /// Whether to run on X11 through XWayland: in a Wayland session that also offers X11, unless the
    /// user chose a Qt platform. Overlays place themselves and stay on top only as X11 windows.
    static bool prefersXcb(const char* waylandDisplay, const char* display, const char* qpaPlatform) {
        auto set = [](const char* v) { return v && *v; };
        return set(waylandDisplay) && set(display) && !qpaPlatform;
    }

    /// A diagnostic run leaves any running copy alone.
    bool leavesOtherCopiesAlone() const { return glowTest || eyeBreakTest || snapshot; }
};

} // namespace sorrelwick
