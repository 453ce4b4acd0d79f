// SPDX-License-Identifier: GPL-3.0-or-later
// The X server goes away while a replayed finger slides along the right edge: every time the
// program runs its quit handling (socket removed, settings saved intact) and ends with status 1
// and a plain message, never a crash, whichever thread notices first.

#include "TempDir.h"
#include "XServerFixture.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

using namespace sorrelwick;
using namespace sorrelwick::testing;

namespace fs = std::filesystem;

namespace {

/// The recorded touchpad's description with one finger that rests on the right edge and slides up
/// and down for `seconds`.
void writeLongSlide(const fs::path& to, double seconds) {
    std::ifstream in(MT_TEST_DATA "/right-edge-slide.txt");
    std::ofstream out(to);
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("E: ", 0) != 0) out << line << '\n';
    auto event = [&](double t, const char* code, int value) {
        char row[80];
        std::snprintf(row, sizeof row, "E: %.6f %s %d\n", t, code, value);
        out << row;
    };
    const double start = 100.0;
    event(start - 0.5, "0000 0000", 0);
    int y = 1000;
    event(start, "0003 0039", 700);
    event(start, "0003 0035", 3150);
    event(start, "0003 0036", y);
    event(start, "0003 0000", 3150);
    event(start, "0003 0001", y);
    event(start, "0001 014a", 1);
    event(start, "0001 0145", 1);
    event(start, "0000 0000", 0);
    for (double t = start + 0.008; t < start + seconds; t += 0.008) {
        y = 1000 + static_cast<int>(400 * std::sin((t - start) * 1.5));
        event(t, "0003 0036", y);
        event(t, "0003 0001", y);
        event(t, "0000 0000", 0);
    }
}

/// A bare Xvfb on a display it picks; none when it could not start.
struct Server {
    Child process;
    std::string display;
    pid_t pid = -1;
};

std::optional<Server> startXvfb() {
    auto xvfb = Spawn::findExecutable("Xvfb");
    if (!xvfb) return std::nullopt;
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return std::nullopt;
    Server s;
    s.pid = startChild(
        {*xvfb, "-displayfd", std::to_string(fds[1]), "-nolisten", "tcp", "-screen", "0", "1000x700x24"},
        {"PATH=/usr/bin:/bin"}, "/dev/null", fds[1]);
    ::close(fds[1]);
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    while (number.find('\n') == std::string::npos && ::poll(&p, 1, 10000) > 0) {
        char buf[16];
        ssize_t n = ::read(fds[0], buf, sizeof buf);
        if (n <= 0) break;
        number.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fds[0]);
    if (number.find('\n') == std::string::npos) {
        stopChild(s.pid);
        return std::nullopt;
    }
    s.display = ":" + number.substr(0, number.find('\n'));
    return s;
}

} // namespace

TEST(XServerLoss, TheProgramQuitsCleanlyEveryTimeTheXServerGoesAwayDuringASlide) {
    if (!Spawn::findExecutable("Xvfb")) GTEST_SKIP() << "Xvfb is needed (scripts/deps.sh installs it)";
    TempDir home;
    const fs::path slide = home.path() / "slide.txt";
    writeLongSlide(slide, 60);
    const fs::path run = home.path() / "run", config = home.path() / "xdg";
    fs::create_directories(run);
    fs::permissions(run, fs::perms::owner_all);
    const fs::path settings = config / "Sorrelwick" / "settings.json";
    fs::create_directories(settings.parent_path());
    const fs::path socket = run / ("sorrelwick-" + std::to_string(::getuid()));

    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        std::ofstream(settings, std::ios::trunc) << "{\"hasOnboarded\": true, \"myNote\": null}\n";
        auto server = startXvfb();
        ASSERT_TRUE(server) << "Xvfb did not start";
        const fs::path log = home.path() / ("app" + std::to_string(round) + ".log");
        const pid_t pid = startChild({SORRELWICK_APP},
                                     {"DISPLAY=" + server->display, "HOME=" + home.path().string(),
                                      "XDG_RUNTIME_DIR=" + run.string(), "XDG_CONFIG_HOME=" + config.string(),
                                      "PATH=/usr/bin:/bin", "SORRELWICK_REPLAY=" + slide.string(),
                                      "SORRELWICK_REPLAY_PACE=realtime"},
                                     log.string());
        ASSERT_GT(pid, 0);
        struct Reap {
            pid_t pid;
            ~Reap() {
                if (pid > 0) stopChild(pid);
            }
        } reap{pid};
        ASSERT_TRUE(waitUntil([&] { return fs::exists(socket); }, 30)) << readFile(log);
        // The finger lands half a second into the replay and slides for a minute: end the server
        // somewhere in it, abruptly in every other round.
        ::usleep(static_cast<useconds_t>((800 + 250 * round) * 1000));
        ::kill(server->pid, round % 2 ? SIGKILL : SIGTERM);
        ::waitpid(server->pid, nullptr, 0);

        int status = 0;
        ASSERT_TRUE(waitUntil([&] { return ::waitpid(pid, &status, WNOHANG) == pid; }, 30)) << readFile(log);
        reap.pid = -1;
        const std::string said = readFile(log);
        EXPECT_TRUE(WIFEXITED(status))
            << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0) << "\n"
            << said;
        EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 1) << said;
        EXPECT_NE(said.find("the display server went away"), std::string::npos) << said;
        for (const char* bad : {"double free", "Segmentation", "AddressSanitizer", "runtime error",
                                "LeakSanitizer", "Timers cannot", "terminate called", "XIO:"})
            EXPECT_EQ(said.find(bad), std::string::npos) << bad << "\n" << said;
        EXPECT_FALSE(fs::exists(fs::symlink_status(socket))) << "the quit handling removed the socket";
        const auto saved = nlohmann::json::parse(readFile(settings), nullptr, false);
        ASSERT_TRUE(saved.is_object()) << readFile(settings);
        EXPECT_EQ(saved.value("hasOnboarded", false), true);
        EXPECT_TRUE(saved.contains("myNote") && saved["myNote"].is_null());
        EXPECT_TRUE(saved.contains("gestureMap"));
    }
}
