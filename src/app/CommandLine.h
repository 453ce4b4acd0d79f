// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

namespace sorrelwick {

/// What `--help` and `--version` print, and what an unknown argument is told.
struct CommandLine {
    static constexpr std::string_view usage =
        "Usage: sorrelwick [OPTION]\n"
        "Turns the edges, corners and taps of a laptop touchpad into controls.\n"
        "\n"
        "Without an option it starts the program: an icon in the desktop's tray, the touchpad\n"
        "gestures, the on-screen level display, the edge glow and eye breaks. Started again while it\n"
        "runs, it opens the running copy's settings window.\n"
        "\n"
        "  --selftest        run the recogniser's self-test on scripted touch frames; exit status 0\n"
        "                    when every check passed, 1 otherwise (wins over --probe)\n"
        "  --probe           report the touchpad, sound, display, input access and microphone, and\n"
        "                    count the touch frames that arrive in 1.5 seconds\n"
        "  --eyebreak-test   show a 6-second eye break and quit 8 seconds after it started\n"
        "  --glow-test       run the edge glow through an 18-second script, one marker line a phase\n"
        "  --snapshot DIR    render the menu, level display, settings and welcome windows as PNG\n"
        "                    files into DIR, made when missing (SNAPSHOT_SCALE=2 doubles their size)\n"
        "  -h, --help        print this help and exit\n"
        "  --version         print the version and exit\n"
        "\n"
        "Without a graphical session (neither DISPLAY nor WAYLAND_DISPLAY set) the program says so\n"
        "and exits with status 1. SIGTERM, SIGINT and the end of the session quit it cleanly.\n";

    /// What a start with an argument it does not know says on standard error, the GNU way.
    static std::string refusal(std::string_view argument) {
        const std::string what = argument.starts_with('-') ? "unrecognized option" : "extra operand";
        return "sorrelwick: " + what + " '" + std::string(argument) + "'\nTry 'sorrelwick --help'.\n";
    }
    /// The exit status of a start refused for its arguments.
    static constexpr int usageError = 2;

    static std::string version(std::string_view built) {
        return "sorrelwick " + std::string(built.empty() ? "dev" : built) + "\n";
    }
};

} // namespace sorrelwick
