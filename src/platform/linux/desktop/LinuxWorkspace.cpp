// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/desktop/LinuxWorkspace.h"

#include "core/Log.h"
#include "platform/linux/process/Spawn.h"

#include <sys/stat.h>

namespace sorrelwick {

namespace {
// The size check keeps the substr start from going below zero.
bool endsWith(std::string_view s, std::string_view suffix) {
    return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

// The message names args.back(), so callers pass at least one argument, the thing being opened.
// Once the tool is found, its path is put in front of the arguments.
void startWith(const char* tool, std::vector<std::string> args) {
    auto path = Spawn::findExecutable(tool);
    if (!path) {
        Log::warning(std::string("\"") + tool + "\" is not installed; cannot open \"" + args.back() + "\"");
        return;
    }
    args.insert(args.begin(), *path);
    if (!Spawn::detached(args)) Log::warning("could not start \"" + *path + "\"");
}
} // namespace

// An empty path is refused before stat is called. Anything stat can reach counts, folders
// included.
bool LinuxWorkspace::fileExists(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0;
}

// Tried in this order: translated system actions, ".desktop" files through gio, executable files
// started directly, and everything else through xdg-open. The tests look at the original path,
// while the started argument carries any "./" prefix.
void LinuxWorkspace::openApplication(const std::string& path) {
    if (auto intent = DesktopTranslation::application(path)) return desktop_.perform(*intent);
    // A leading '-' would read as an option to the launcher.
    std::string arg = (!path.empty() && path.front() == '-') ? "./" + path : path;
    if (endsWith(path, ".desktop")) return startWith("gio", {"launch", arg});
    if (Spawn::isExecutableFile(path)) {
        if (!Spawn::detached({arg})) Log::warning("could not start \"" + path + "\"");
        return;
    }
    startWith("xdg-open", {arg});
}

// True when xdg-open exits with status 0, or is still running after urlHandlerWait seconds. False
// when it is missing, cannot be run, or exits with a nonzero status.
bool LinuxWorkspace::openURL(const std::string& url) {
    auto opener = Spawn::findExecutable("xdg-open");
    if (!opener) {
        Log::warning("\"xdg-open\" is not installed; cannot open websites");
        return false;
    }
    // The handler may keep running (a browser started in the foreground): that counts as accepted.
    auto r = Spawn::run({*opener, url}, urlHandlerWait, false, true);
    if (!r) return false;
    return !r->exited || r->status == 0;
}

std::vector<ScreenInfo> LinuxWorkspace::screens() {
    return desktop_.x11().screens();
}

std::optional<ScreenInfo> LinuxWorkspace::mainScreen() {
    auto list = screens();
    if (list.empty()) return std::nullopt;
    if (auto p = desktop_.x11().pointer()) {
        // y is flipped against the first screen's height before the frames are tested. For
        // example, a pointer at y 100 on a first screen 1080 high tests y 980.
        Point domain{p->x, list.front().frame.height() - p->y};
        for (const auto& s : list)
            if (s.frame.contains(domain)) return s;
    }
    // When there is no pointer, or the pointer is on no screen, the first screen is used.
    return list.front();
}

std::optional<std::int64_t> LinuxWorkspace::frontmostApplication() {
    // Under Wayland the X server sees only its own clients, not the window the user is in.
    if (!desktop_.environment().x11) return std::nullopt;
    auto w = desktop_.x11().activeWindow();
    if (!w) return std::nullopt;
    // A window whose pid cannot be read gives 0 rather than no value. No value means there is no
    // X11 session or no active window.
    return desktop_.x11().windowPid(*w).value_or(0);
}

} // namespace sorrelwick
