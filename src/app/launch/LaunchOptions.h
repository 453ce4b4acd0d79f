// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sorrelwick {

/// The command-line flags, each matched as a whole argument anywhere on the line. Anything else
/// on the line must be an option the toolkit takes itself (`toolkitOptions`) or its value.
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
    /// The first argument that is neither ours nor the toolkit's; the program refuses to start.
    std::optional<std::string> unrecognized;

    /// Qt's own options, which it takes out of the arguments when the application object is made
    /// (written with one dash or two), and whether the next argument is their value. The X11 ones
    /// are taken only on X11, and are harmless elsewhere.
    struct ToolkitOption {
        std::string_view name;
        bool takesValue;
    };
    static constexpr ToolkitOption toolkitOptions[] = {
        {"platform", true},
        {"platformpluginpath", true},
        {"platformtheme", true},
        {"plugin", true},
        {"qwindowgeometry", true},
        {"qwindowtitle", true},
        {"qwindowicon", true},
        {"session", true},
        {"qmljsdebugger", true},
        {"style", true},
        {"stylesheet", true},
        {"reverse", false},
        {"testability", false},
        {"widgetcount", false},
        {"qdevel", false},
        {"qdebug", false},
        // X11 only
        {"display", true},
        {"geometry", true},
        {"title", true},
        {"icon", true},
        {"name", true},
        {"visual", true},
        {"nograb", false},
        {"dograb", false},
    };
    /// Those that also take their value as "-name=value".
    static constexpr std::string_view toolkitOptionsWithEquals[] = {"qmljsdebugger", "style", "stylesheet"};

    /// The toolkit's option `argument` is, if it is one.
    static std::optional<ToolkitOption> toolkitOption(std::string_view argument) {
        if (!argument.starts_with('-')) return std::nullopt;
        argument.remove_prefix(argument.starts_with("--") ? 2 : 1);
        for (const ToolkitOption& o : toolkitOptions)
            if (argument == o.name) return o;
        for (std::string_view name : toolkitOptionsWithEquals)
            if (argument.starts_with(name) && argument.size() > name.size() && argument[name.size()] == '=')
                return ToolkitOption{name, false};
        return std::nullopt;
    }

    static LaunchOptions parse(const std::vector<std::string_view>& arguments) {
        LaunchOptions o;
        // Values of options: checked for nothing, but still matched as flags, anywhere as before.
        std::vector<bool> isValue(arguments.size(), false);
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
                if (i + 1 < arguments.size()) {
                    o.snapshotDirectory = std::string(arguments[i + 1]);
                    isValue[i + 1] = true;
                }
            } else if (auto toolkit = toolkitOption(a)) {
                if (toolkit->takesValue && i + 1 < arguments.size()) isValue[i + 1] = true;
            } else if (!isValue[i] && !o.unrecognized) {
                o.unrecognized = std::string(a);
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
