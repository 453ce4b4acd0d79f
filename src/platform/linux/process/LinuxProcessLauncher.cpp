/*
 * Runs programs for the launcher. A path and arguments that DesktopTranslation recognises become a
 * desktop intent, which is carried out in-process instead of starting a program. launch starts
 * anything else detached. readOutput runs it under a deadline and returns its standard output.
 */
#include "platform/linux/process/LinuxProcessLauncher.h"

#include "platform/linux/process/Spawn.h"

#include <cstdio>

namespace sorrelwick {

namespace {
std::vector<std::string> argvOf(const std::string& path, const std::vector<std::string>& args) {
    std::vector<std::string> argv{path};
    argv.insert(argv.end(), args.begin(), args.end());
    return argv;
}
} // namespace

bool LinuxProcessLauncher::launch(const std::string& path, const std::vector<std::string>& args) {
    if (auto intent = DesktopTranslation::launch(path, args)) {
        desktop_.perform(*intent);
        return true;
    }
    return Spawn::detached(argvOf(path, args));
}

std::optional<std::string> LinuxProcessLauncher::readOutput(const std::string& path,
                                                            const std::vector<std::string>& args) {
    if (auto intent = DesktopTranslation::launch(path, args)) {
        // Listing shortcuts is the one intent that yields text; any other intent gives empty
        // output once performed.
        if (std::holds_alternative<DesktopIntent::ListShortcuts>(*intent))
            return desktop_.shortcuts().listing();
        desktop_.perform(*intent);
        return std::string();
    }
    auto r = Spawn::run(argvOf(path, args), readTimeout, true);
    if (!r) return std::nullopt;
    // run was called without leaveRunning, so a child still running at the deadline has already
    // been killed.
    if (!r->exited) {
        std::fprintf(stderr, "sorrelwick: \"%s\" did not finish within %.0f s; stopped it\n", path.c_str(),
                     readTimeout);
        return std::nullopt;
    }
    return r->output;
}

} // namespace sorrelwick
