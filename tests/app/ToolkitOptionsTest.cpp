// SPDX-License-Identifier: GPL-3.0-or-later
// The options the command line lets through as the toolkit's are really taken by the toolkit: none
// of them is left over, silently ignored, once the application object exists.

#include "app/launch/LaunchOptions.h"

#include "ChildProcess.h"
#include "LinuxTestSupport.h"
#include "TempDir.h"
#include "platform/linux/process/Spawn.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

using namespace sorrelwick;
using namespace sorrelwick::testing;

namespace fs = std::filesystem;

/// The child's side: makes the application object from `argv` and prints what is left of it.
int printWhatTheToolkitLeaves(int argc, char** argv) {
    // The QApplication constructor removes each option it recognises from argv and lowers argc to
    // match, so this loop prints only the arguments the toolkit left, one per line, for the parent
    // to compare.
    QApplication app(argc, argv);
    for (int i = 1; i < argc; ++i)
        std::printf("%s\n", argv[i]);
    return 0;
}

namespace {

// The options listed here are tested only on the xcb platform against a running X server; every
// other toolkit option is run on the offscreen platform.
bool x11Only(std::string_view name) {
    for (std::string_view x : {"display", "geometry", "title", "icon", "name", "visual", "nograb", "dograb"})
        if (name == x) return true;
    return false;
}

/// What the toolkit leaves of `args` on `platform` (with `display` for X11).
std::string leftOver(const std::vector<std::string>& args, const std::string& platform,
                     const std::string& display, const fs::path& log) {
    // The child is this same executable, found through /proc/self/exe, with --toolkit-leaves as
    // its first argument and the options under test after it.
    std::vector<std::string> argv{fs::read_symlink("/proc/self/exe").string(), "--toolkit-leaves"};
    argv.insert(argv.end(), args.begin(), args.end());
    int fds[2];
    // Any text returned on failure can never equal the expected "kept\n", so the caller's
    // comparison fails and shows the reason.
    if (::pipe2(fds, O_CLOEXEC) != 0) return "no pipe";
    const pid_t pid = startChildWithOutput(
        argv, {"QT_QPA_PLATFORM=" + platform, "DISPLAY=" + display, "PATH=/usr/bin:/bin"}, fds[1],
        log.string());
    ::close(fds[1]);
    std::string out;
    char buf[256];
    pollfd p{fds[0], POLLIN, 0};
    // Reads until end of file, a read error, or 60 seconds with nothing to read; closing the
    // parent's copy of the write end above is what lets end of file arrive once the child exits.
    while (::poll(&p, 1, 60000) > 0) {
        const ssize_t n = ::read(fds[0], buf, sizeof buf);
        if (n <= 0) break;
        out.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fds[0]);
    int status = 0;
    // The child gets a bounded wait to exit; one still running is stopped so it does not outlive
    // the test.
    if (!waitUntil([&] { return ::waitpid(pid, &status, WNOHANG) == pid; }, 30)) {
        stopChild(pid);
        return "did not end";
    }
    // A crash or a nonzero exit returns the child's log, so the failure message shows what the
    // toolkit complained about.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "failed: " + readFile(log);
    return out;
}

} // namespace

TEST(ToolkitOptions, EveryOneLetThroughIsTakenByTheToolkit) {
    TempDir dir;
    // A private X server for the options only X11 takes.
    std::string display;
    int serverPid = -1;
    // Without Xvfb on the search path, display stays empty and the X11-only options are skipped
    // with a printed note instead of failing.
    if (auto xvfb = Spawn::findExecutable("Xvfb")) {
        int fds[2];
        ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
        // With -displayfd, Xvfb picks a free display number itself and writes it, ended by a
        // newline, to the given descriptor once it is ready.
        serverPid = startChild({*xvfb, "-displayfd", std::to_string(fds[1]), "-nolisten", "tcp"},
                               {"PATH=/usr/bin:/bin"}, (dir.path() / "xvfb.log").string(), fds[1]);
        ::close(fds[1]);
        std::string number;
        pollfd p{fds[0], POLLIN, 0};
        while (number.find('\n') == std::string::npos && ::poll(&p, 1, 60000) > 0) {
            char buf[16];
            const ssize_t n = ::read(fds[0], buf, sizeof buf);
            if (n <= 0) break;
            number.append(buf, static_cast<std::size_t>(n));
        }
        ::close(fds[0]);
        // For example, "1\n" gives ":1"; if no newline arrived, display stays empty and the
        // X11-only options are skipped.
        if (number.find('\n') != std::string::npos) display = ":" + number.substr(0, number.find('\n'));
    }
    for (const auto& option : LaunchOptions::toolkitOptions) {
        const std::string name(option.name);
        SCOPED_TRACE(name);
        const bool onX11 = x11Only(name);
        if (onX11 && display.empty()) {
            std::printf("no X server for -%s; left out\n", name.c_str());
            continue;
        }
        // A value each option accepts without complaint, and a word after it that must stay.
        std::string value = name == "platform"                           ? "offscreen"
                            : name == "display"                          ? display
                            : name == "visual"                           ? "33"
                            : name.find("geometry") != std::string::npos ? "100x100+0+0"
                                                                         : "x";
        std::vector<std::string> args{"-" + name};
        // Only options that take a value get one, so in either case "kept" must be the only word
        // the toolkit leaves.
        if (option.takesValue) args.push_back(value);
        args.push_back("kept");
        const std::string platform = onX11 ? "xcb" : "offscreen";
        // Each option writes its own log, so a failure report shows only that run's output.
        EXPECT_EQ(leftOver(args, platform, display, dir.path() / (name + ".log")), "kept\n");
        // "-platform" becomes "--platform"; the toolkit must take the two-dash spelling as well.
        args[0] = "-" + args[0];
        EXPECT_EQ(leftOver(args, platform, display, dir.path() / (name + "2.log")), "kept\n") << "two dashes";
    }
    // Options given as -name=value are always run on the offscreen platform, and all of them share
    // one log file.
    for (const auto& name : LaunchOptions::toolkitOptionsWithEquals) {
        SCOPED_TRACE(std::string(name));
        EXPECT_EQ(
            leftOver({"-" + std::string(name) + "=x", "kept"}, "offscreen", display, dir.path() / "eq.log"),
            "kept\n");
    }
    // serverPid stays -1 when Xvfb was not found, so only a server that was started is stopped.
    if (serverPid > 0) stopChild(serverPid);
}
