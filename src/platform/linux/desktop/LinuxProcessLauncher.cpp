// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/desktop/LinuxProcessLauncher.h"

#include "core/Log.h"
#include "platform/linux/process/Spawn.h"

#include <cmath>

namespace sorrelwick {

namespace {
// Builds the vector Spawn takes: the program first, then its arguments. For example, ("ls",
// {"-l"}) gives {"ls", "-l"}.
std::vector<std::string> argvOf(const std::string& path, const std::vector<std::string>& args) {
    std::vector<std::string> argv{path};
    argv.insert(argv.end(), args.begin(), args.end());
    return argv;
}
} // namespace

// Calls that DesktopTranslation recognises are performed through DesktopActions and count as
// started. Anything else is started detached, without waiting.
bool LinuxProcessLauncher::launch(const std::string& path, const std::vector<std::string>& args) {
    if (auto intent = DesktopTranslation::launch(path, args)) {
        desktop_.perform(*intent);
        return true;
    }
    return Spawn::detached(argvOf(path, args));
}

std::optional<std::string> LinuxProcessLauncher::readOutput(const std::string& path,
                                                            const std::vector<std::string>& args) {
    // Translated calls produce no process output. Listing Shortcuts returns the folder's listing,
    // and any other intent is performed and returns an empty string.
    if (auto intent = DesktopTranslation::launch(path, args)) {
        if (std::holds_alternative<DesktopIntent::ListShortcuts>(*intent))
            return desktop_.shortcuts().listing();
        desktop_.perform(*intent);
        return std::string();
    }
    // No value when the program could not be run, or when it was stopped after readTimeout
    // seconds.
    auto r = Spawn::run(argvOf(path, args), readTimeout, true);
    if (!r) return std::nullopt;
    if (!r->exited) {
        // The timeout is rounded for the message, so 10.0 reads "10 s".
        Log::warning("\"" + path + "\" did not finish within " + std::to_string(std::lround(readTimeout)) +
                     " s; stopped it");
        return std::nullopt;
    }
    return r->output;
}

} // namespace sorrelwick
