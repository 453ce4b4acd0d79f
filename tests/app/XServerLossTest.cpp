// SPDX-License-Identifier: GPL-3.0-or-later
// The X server goes away while a replayed finger slides along the right edge, at logout (while the
// program is asked to quit) and while the program starts: every time the program runs its quit
// handling (socket removed, settings saved intact) and ends by itself with a plain message, never
// a crash or a hang, whichever thread notices first.

#include "TempDir.h"
#include "XServerFixture.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>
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

/// A user's folders for one program: its runtime folder (the socket) and its settings, which
/// hold a key of the user's own beside the program's.
struct UserFolders {
    fs::path run, config, settings, socket, lock;

    explicit UserFolders(const fs::path& root)
        : run(root / "run"), config(root / "xdg"), settings(config / "Sorrelwick" / "settings.json"),
          socket(run / ("sorrelwick-" + std::to_string(::getuid()))), lock(socket.string() + ".lock") {
        fs::create_directories(run);
        fs::permissions(run, fs::perms::owner_all);
        fs::create_directories(settings.parent_path());
    }

    void writeSettings() const {
        std::ofstream(settings, std::ios::trunc) << "{\"hasOnboarded\": true, \"myNote\": null}\n";
        fs::remove(lock);
    }

    std::vector<std::string> environment(const std::string& display, const fs::path& home) const {
        return {"DISPLAY=" + display, "HOME=" + home.string(), "XDG_RUNTIME_DIR=" + run.string(),
                "XDG_CONFIG_HOME=" + config.string(), "PATH=/usr/bin:/bin"};
    }

    /// The settings parse, with the user's key kept; `written`: the program has saved them.
    void expectSettingsIntact(bool written) const {
        const auto saved = nlohmann::json::parse(readFile(settings), nullptr, false);
        ASSERT_TRUE(saved.is_object()) << readFile(settings);
        EXPECT_EQ(saved.value("hasOnboarded", false), true);
        EXPECT_TRUE(saved.contains("myNote") && saved["myNote"].is_null());
        if (written) {
            EXPECT_TRUE(saved.contains("gestureMap"));
        }
    }
};

/// Starts the program on `display` with the long slide replayed as it was recorded.
pid_t startSliding(const UserFolders& user, const std::string& display, const fs::path& home,
                   const fs::path& slide, const fs::path& log) {
    auto environment = user.environment(display, home);
    environment.push_back("SORRELWICK_REPLAY=" + slide.string());
    environment.push_back("SORRELWICK_REPLAY_PACE=realtime");
    return startChild({SORRELWICK_APP}, environment, log.string());
}

void expectNoCrashTrace(const std::string& said) {
    for (const char* bad :
         {"double free", "Segmentation", "AddressSanitizer", "runtime error", "LeakSanitizer",
          "Timers cannot", "terminate called", "XIO:", "did not end within"})
        EXPECT_EQ(said.find(bad), std::string::npos) << bad << "\n" << said;
}

/// Waits for the program to end by itself; false when it still runs after `seconds`.
bool ended(pid_t pid, int& status, double seconds) {
    return waitUntil([&] { return ::waitpid(pid, &status, WNOHANG) == pid; }, seconds);
}

/// A started program that the test kills should it still run when the test leaves.
struct Reap {
    pid_t pid;
    ~Reap() {
        if (pid > 0) stopChild(pid);
    }
};

} // namespace

TEST(XServerLoss, TheProgramQuitsCleanlyEveryTimeTheXServerGoesAwayDuringASlide) {
    if (!Spawn::findExecutable("Xvfb")) GTEST_SKIP() << "Xvfb is needed (scripts/deps.sh installs it)";
    TempDir home;
    const UserFolders user(home.path());
    const fs::path slide = home.path() / "slide.txt";
    writeLongSlide(slide, 60);

    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        user.writeSettings();
        auto server = startBareXvfb();
        ASSERT_TRUE(server) << "Xvfb did not start";
        const fs::path log = home.path() / ("app" + std::to_string(round) + ".log");
        const pid_t pid = startSliding(user, server->display, home.path(), slide, log);
        ASSERT_GT(pid, 0);
        Reap reap{pid};
        ASSERT_TRUE(waitUntil([&] { return fs::exists(user.socket); }, 30)) << readFile(log);
        // A write to the server's closed socket fails instead of ending the program.
        const std::string ignored = readFile("/proc/" + std::to_string(pid) + "/status");
        const auto at = ignored.find("SigIgn:");
        ASSERT_NE(at, std::string::npos);
        EXPECT_NE(std::stoull(ignored.substr(at + 7), nullptr, 16) & (1ull << (SIGPIPE - 1)), 0u);
        // The finger lands half a second into the replay and slides for a minute: end the server
        // somewhere in it, abruptly in every other round.
        ::usleep(static_cast<useconds_t>((800 + 250 * round) * 1000));
        ::kill(server->pid, round % 2 ? SIGKILL : SIGTERM);
        ::waitpid(server->pid, nullptr, 0);

        int status = 0;
        ASSERT_TRUE(ended(pid, status, 30)) << readFile(log);
        reap.pid = -1;
        const std::string said = readFile(log);
        EXPECT_TRUE(WIFEXITED(status))
            << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0) << "\n"
            << said;
        EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 1) << said;
        EXPECT_NE(said.find("the display server went away"), std::string::npos) << said;
        expectNoCrashTrace(said);
        EXPECT_FALSE(fs::exists(fs::symlink_status(user.socket))) << "the quit handling removed the socket";
        user.expectSettingsIntact(true);
    }
}

namespace {

/// Logout: the program is asked to quit (SIGTERM) and the X server ends (`serverSignal`) within
/// 50 ms of each other, in the order given.
struct LogoutOrder {
    bool programFirst;
    int serverSignal;
};

class Logout : public ::testing::TestWithParam<LogoutOrder> {};

} // namespace

TEST_P(Logout, TheProgramEndsByItselfWhenItIsAskedToQuitAsTheXServerGoes) {
    if (!Spawn::findExecutable("Xvfb")) GTEST_SKIP() << "Xvfb is needed (scripts/deps.sh installs it)";
    const auto [programFirst, serverSignal] = GetParam();
    TempDir home;
    const UserFolders user(home.path());
    const fs::path slide = home.path() / "slide.txt";
    writeLongSlide(slide, 60);
    std::mt19937 random(static_cast<unsigned>(programFirst * 100 + serverSignal));

    for (int round = 0; round < 5; ++round) {
        // Into the slide (the finger lands half a second into the replay) or still before it.
        const int settle = std::uniform_int_distribution(100, 1500)(random);
        const int gap = std::uniform_int_distribution(0, 50)(random);
        SCOPED_TRACE("round " + std::to_string(round) + ": " + std::to_string(settle) + " ms after start, " +
                     std::to_string(gap) + " ms apart");
        user.writeSettings();
        auto server = startBareXvfb();
        ASSERT_TRUE(server) << "Xvfb did not start";
        const fs::path log = home.path() / ("app" + std::to_string(round) + ".log");
        const pid_t pid = startSliding(user, server->display, home.path(), slide, log);
        ASSERT_GT(pid, 0);
        Reap reap{pid};
        ASSERT_TRUE(waitUntil([&] { return fs::exists(user.socket); }, 30)) << readFile(log);
        ::usleep(static_cast<useconds_t>(settle * 1000));

        const auto first = std::chrono::steady_clock::now();
        if (programFirst) {
            ::kill(pid, SIGTERM);
            ::usleep(static_cast<useconds_t>(gap * 1000));
            ::kill(server->pid, serverSignal);
        } else {
            ::kill(server->pid, serverSignal);
            ::usleep(static_cast<useconds_t>(gap * 1000));
            ::kill(pid, SIGTERM);
        }
        ::waitpid(server->pid, nullptr, 0);

        int status = 0;
        ASSERT_TRUE(ended(pid, status, 30)) << "the program did not end by itself\n" << readFile(log);
        reap.pid = -1;
        const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - first).count();
        const std::string said = readFile(log);
        EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0)
                                       << " after " << took << " s\n"
                                       << said;
        // Status 0 when the quit handling had ended before the loss was noticed, else 1.
        EXPECT_TRUE(WIFEXITED(status) && (WEXITSTATUS(status) == 0 || WEXITSTATUS(status) == 1)) << said;
        expectNoCrashTrace(said);
        EXPECT_FALSE(fs::exists(fs::symlink_status(user.socket))) << "the quit handling removed the socket";
        user.expectSettingsIntact(true);
    }
}

INSTANTIATE_TEST_SUITE_P(XServerLoss, Logout,
                         ::testing::Values(LogoutOrder{true, SIGTERM}, LogoutOrder{true, SIGKILL},
                                           LogoutOrder{false, SIGTERM}, LogoutOrder{false, SIGKILL}),
                         [](const ::testing::TestParamInfo<LogoutOrder>& info) {
                             return std::string(info.param.programFirst ? "QuitThenServer"
                                                                        : "ServerThenQuit") +
                                    (info.param.serverSignal == SIGKILL ? "Killed" : "Terminated");
                         });

namespace {

/// Start-up: the X server is killed at a random moment of the program's first second. Each batch
/// is its own test case, so that they run side by side.
class StartUp : public ::testing::TestWithParam<int> {};

} // namespace

TEST_P(StartUp, TheXServerKilledInTheFirstSecondNeverLeavesTheProgramHanging) {
    if (!Spawn::findExecutable("Xvfb")) GTEST_SKIP() << "Xvfb is needed (scripts/deps.sh installs it)";
    TempDir home;
    const UserFolders user(home.path());
    std::mt19937 random(static_cast<unsigned>(GetParam()));
    int bySignal = 0;
    for (int round = 0; round < 10; ++round) {
        // Every other round in the first 150 ms, while the toolkit connects and the program opens
        // its own connections.
        const int after = std::uniform_int_distribution(0, round % 2 ? 1000 : 150)(random);
        const int signal = round / 2 % 2 ? SIGKILL : SIGTERM;
        SCOPED_TRACE("round " + std::to_string(round) + ": server ended " + std::to_string(after) + " ms in");
        user.writeSettings();
        auto server = startBareXvfb();
        ASSERT_TRUE(server) << "Xvfb did not start";
        const fs::path log = home.path() / ("app" + std::to_string(round) + ".log");
        const pid_t pid =
            startChild({SORRELWICK_APP}, user.environment(server->display, home.path()), log.string());
        ASSERT_GT(pid, 0);
        Reap reap{pid};
        ::usleep(static_cast<useconds_t>(after * 1000));
        ::kill(server->pid, signal);
        ::waitpid(server->pid, nullptr, 0);

        int status = 0;
        ASSERT_TRUE(ended(pid, status, 30)) << "the program hangs\n" << readFile(log);
        reap.pid = -1;
        const std::string said = readFile(log);
        if (WIFSIGNALED(status)) {
            // Only the toolkit's own start may end so, before anything of the program's is held.
            ++bySignal;
            EXPECT_FALSE(fs::exists(user.lock))
                << "ended by signal " << WTERMSIG(status) << " after the toolkit had started\n"
                << said;
        } else {
            EXPECT_EQ(WEXITSTATUS(status), 1) << said;
            EXPECT_TRUE(said.find("cannot open the display") != std::string::npos ||
                        said.find("the display server went away") != std::string::npos)
                << said;
            expectNoCrashTrace(said);
        }
        EXPECT_FALSE(fs::exists(fs::symlink_status(user.socket))) << said;
        user.expectSettingsIntact(false);
    }
    RecordProperty("endedBySignal", bySignal);
    std::printf("[          ] %d of 10 starts ended by a signal inside the toolkit\n", bySignal);
}

INSTANTIATE_TEST_SUITE_P(XServerLoss, StartUp, ::testing::Range(1, 6));
