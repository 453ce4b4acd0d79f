// SPDX-License-Identifier: GPL-3.0-or-later
// One running copy per user: the real program started twice, and the socket's rules in-process.

#include "app/SingleCopy.h"
#include "core/Log.h"

#include "ChildProcess.h"
#include "LinuxTestSupport.h"
#include "TempDir.h"
#include "platform/linux/process/Spawn.h"

#include <QCoreApplication>
#include <QLocalServer>
#include <QLocalSocket>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <poll.h>
#include <sstream>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace sorrelwick;
using namespace sorrelwick::testing;

namespace fs = std::filesystem;

namespace {

/// A started process of the test's, killed and reaped when the object goes.
class Process {
public:
    // Starts the child with exactly the arguments and environment given, sending its output to
    // `output`.
    Process(const std::vector<std::string>& argv, const std::vector<std::string>& env, const fs::path& output)
        : pid_(startChild(argv, env, output.string())) {}
    // Stops the child only if it was started and not yet reaped, so a reaped pid that the system
    // may reuse is never signalled.
    ~Process() {
        if (pid_ > 0 && !exited_) stopChild(pid_);
    }
    pid_t pid() const { return pid_; }
    /// Waits for the exit (bounded); the exit status, or -1 when it is still running or was killed.
    int exitStatus(double seconds = 10) {
        // Polls waitpid without blocking until the child is reaped or `seconds` pass; the ternary
        // exists only to set exited_.
        if (!exited_) {
            waitUntil([&] { return ::waitpid(pid_, &status_, WNOHANG) == pid_; }, seconds) ? exited_ = true
                                                                                           : false;
        }
        // A child ended by a signal is not WIFEXITED, so SIGKILL or SIGSTOP-then-kill also gives
        // -1, the same as still running.
        return exited_ && WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
    }
    bool running() {
        if (exited_) return false;
        // Reaping here records the status, so a later exitStatus returns at once without waiting
        // again on the pid.
        if (::waitpid(pid_, &status_, WNOHANG) == pid_) exited_ = true;
        return !exited_;
    }

private:
    // 0 or less when startChild could not start the process; the destructor then stops nothing.
    pid_t pid_;
    // Filled by whichever waitpid reaped the child; it means something only once exited_ is set.
    int status_ = 0;
    bool exited_ = false;
};

// Each test gets its own temporary home, runtime and config folders, so copies started here never
// meet the user's real running copy.
class RunningCopies : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(runtime());
        // owner_all is mode 0700, the private mode a runtime folder has.
        fs::permissions(runtime(), fs::perms::owner_all);
        fs::create_directories(dir.path() / "config");
    }

    fs::path runtime() const { return dir.path() / "run"; }
    // The socket the tests expect the app to make: directly in the runtime folder, named after the
    // user id.
    fs::path socket() const { return runtime() / ("sorrelwick-" + std::to_string(::getuid())); }

    std::vector<std::string> env(const std::string& build = {}) const {
        // A minimal environment: the offscreen platform lets the app start with no display, and
        // HOME and XDG_CONFIG_HOME keep its settings inside the test folder.
        std::vector<std::string> e{"QT_QPA_PLATFORM=offscreen", "XDG_RUNTIME_DIR=" + runtime().string(),
                                   "XDG_CONFIG_HOME=" + (dir.path() / "config").string(),
                                   "HOME=" + dir.path().string(), "PATH=/usr/bin:/bin"};
        // With no build id given, the app uses its own; two starts given different ids count as
        // different builds.
        if (!build.empty()) e.push_back("SORRELWICK_BUILD_ID=" + build);
        return e;
    }

    /// `prefix`: a program that runs the app (under a limit, as another user).
    std::unique_ptr<Process> start(const std::string& log, const std::string& build = {},
                                   std::vector<std::string> prefix = {}) {
        // The app goes last, so a prefix such as {prlimit, "--nofile=1024:1024"} runs it under
        // that program.
        prefix.push_back(SORRELWICK_APP);
        return std::make_unique<Process>(prefix, env(build), dir.path() / log);
    }

    /// Started and listening.
    std::unique_ptr<Process> startListening(const std::string& log, const std::string& build = {},
                                            std::vector<std::string> prefix = {}) {
        auto p = start(log, build, std::move(prefix));
        // Also stops waiting when the child has ended, so a start that fails at once does not cost
        // the full 20 s.
        EXPECT_TRUE(waitUntil([&] { return fs::exists(socket()) || !p->running(); }, 20))
            << "the first copy never took the socket: " << readFile(dir.path() / log);
        return p;
    }

    TempDir dir;
};

} // namespace

TEST_F(RunningCopies, TheSameProgramAgainReopensTheRunningCopyAndExits) {
    // The same build started twice: the second start must hand over to the first and end with
    // status 0.
    auto first = startListening("first.log");
    ASSERT_TRUE(first->running()) << readFile(dir.path() / "first.log");
    auto second = start("second.log");
    EXPECT_EQ(second->exitStatus(), 0) << readFile(dir.path() / "second.log");
    EXPECT_TRUE(waitUntil([&] {
        // The first copy's log shows that it took the second start as a request to reopen.
        return readFile(dir.path() / "first.log").find("opened again") != std::string::npos;
    })) << readFile(dir.path() / "first.log");
    EXPECT_TRUE(first->running());

    // Its quit handling runs on SIGTERM and it ends with status 0.
    ::kill(first->pid(), SIGTERM);
    EXPECT_EQ(first->exitStatus(), 0);
}

TEST_F(RunningCopies, AnotherBuildMakesTheRunningCopyQuitAndTakesItsPlace) {
    // An unrelated program that happens to be called the same.
    const fs::path impostor = dir.path() / "elsewhere" / "sorrelwick";
    fs::create_directories(impostor.parent_path());
    fs::copy_file("/bin/sleep", impostor);
    Process other({impostor.string(), "60"}, {"PATH=/usr/bin:/bin"}, dir.path() / "impostor.log");

    auto first = startListening("first.log", "build-one");
    ASSERT_TRUE(first->running());
    auto second = start("second.log", "build-two");
    // The old build quits on its own with status 0 and logs that it does.
    EXPECT_EQ(first->exitStatus(), 0) << readFile(dir.path() / "first.log");
    EXPECT_NE(readFile(dir.path() / "first.log").find("this copy quits"), std::string::npos);
    EXPECT_TRUE(second->running()) << readFile(dir.path() / "second.log");
    EXPECT_TRUE(other.running());
    // The new build takes the lock and the socket a moment after the old one is gone; a start
    // made before that competes with it for the place.
    SingleCopy asking({"0", "test"}, QString::fromStdString(socket().string()));
    ASSERT_TRUE(waitUntil(
        [&] {
            auto peer = asking.ask();
            // Once the answering pid is the second start's, the new build holds the place.
            return peer && peer->pid == second->pid();
        },
        20))
        << readFile(dir.path() / "second.log");

    // The new build answers on the socket now: a third start of it is a reopen.
    auto third = start("third.log", "build-two");
    EXPECT_EQ(third->exitStatus(), 0) << readFile(dir.path() / "third.log") << "\nsecond:\n"
                                      << readFile(dir.path() / "second.log");
    EXPECT_TRUE(waitUntil([&] {
        return readFile(dir.path() / "second.log").find("opened again") != std::string::npos;
    })) << readFile(dir.path() / "second.log");
    EXPECT_TRUE(other.running());

    // Ctrl+C in a terminal quits it through its quit handling too.
    ::kill(second->pid(), SIGINT);
    EXPECT_EQ(second->exitStatus(), 0);
    EXPECT_TRUE(other.running());
}

// A race repeated five times: the old build and two starts of a new build, which must settle on
// exactly one running copy.
TEST_F(RunningCopies, TwoStartsOfANewBuildAtOnceLeaveOneRunningAndTheOtherReopensIt) {
    // Both ask the old build to quit; whichever takes the place, the other start is a reopen of it.
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const std::string r = std::to_string(round);
        auto old = startListening("old" + r + ".log", "build-old");
        ASSERT_TRUE(old->running());
        auto a = start("a" + r + ".log", "build-new");
        auto b = start("b" + r + ".log", "build-new");
        // Both new starts ask the old build to quit, and it must still end cleanly.
        EXPECT_EQ(old->exitStatus(), 0) << readFile(dir.path() / ("old" + r + ".log"));
        ASSERT_TRUE(waitUntil([&] { return !a->running() || !b->running(); }, 30))
            << readFile(dir.path() / ("a" + r + ".log")) << readFile(dir.path() / ("b" + r + ".log"));
        // Whichever start ended lost the race and must have ended as a reopen with status 0; the
        // other runs.
        Process& ended = a->running() ? *b : *a;
        Process& runs = a->running() ? *a : *b;
        EXPECT_EQ(ended.exitStatus(), 0)
            << readFile(dir.path() / ("a" + r + ".log")) << readFile(dir.path() / ("b" + r + ".log"));
        EXPECT_TRUE(runs.running());
        ::kill(runs.pid(), SIGTERM);
        EXPECT_EQ(runs.exitStatus(), 0);
    }
}

// A diagnostic run with a different build id must neither replace the running copy nor ask it to
// reopen.
TEST_F(RunningCopies, ADiagnosticRunLeavesTheRunningCopyAlone) {
    auto first = startListening("first.log");
    ASSERT_TRUE(first->running());
    auto diagnostic = std::make_unique<Process>(std::vector<std::string>{SORRELWICK_APP, "--glow-test"},
                                                env("x"), dir.path() / "diag.log");
    // The glow script runs its full 18 s.
    EXPECT_EQ(diagnostic->exitStatus(60), 0);
    EXPECT_TRUE(first->running());
    EXPECT_EQ(readFile(dir.path() / "first.log").find("opened again"), std::string::npos);
}

// No DISPLAY, no runtime folder and no platform setting: the start must fail with status 1 and say
// why.
TEST_F(RunningCopies, WithoutAGraphicalSessionItSaysSoAndFails) {
    Process p({SORRELWICK_APP}, {"PATH=/usr/bin:/bin", "HOME=" + dir.path().string()},
              dir.path() / "out.log");
    EXPECT_EQ(p.exitStatus(), 1);
    EXPECT_NE(readFile(dir.path() / "out.log").find("no graphical session"), std::string::npos);
}

TEST_F(RunningCopies, ARunningCopyStoppedForAWhileIsReopenedNotReplaced) {
    auto first = startListening("first.log");
    ASSERT_TRUE(first->running()) << readFile(dir.path() / "first.log");
    // SIGSTOP freezes the running copy, so it accepts nothing until it is continued.
    ASSERT_EQ(::kill(first->pid(), SIGSTOP), 0);
    auto second = start("second.log");
    // Five seconds without an answer, as on a badly loaded machine.
    EXPECT_EQ(second->exitStatus(5), -1) << "still waiting while the running copy is stopped";
    ASSERT_EQ(::kill(first->pid(), SIGCONT), 0);
    // Once continued, the running copy answers and the waiting start ends with status 0.
    EXPECT_EQ(second->exitStatus(20), 0) << readFile(dir.path() / "second.log");
    EXPECT_TRUE(waitUntil([&] {
        return readFile(dir.path() / "first.log").find("opened again") != std::string::npos;
    })) << readFile(dir.path() / "first.log");
    EXPECT_TRUE(first->running());
    // No "quits" anywhere: the stopped copy was reopened, never replaced.
    EXPECT_EQ(readFile(dir.path() / "first.log").find("quits"), std::string::npos);
    // The program is named once, by the line's prefix.
    EXPECT_NE(readFile(dir.path() / "second.log").find("Sorrelwick: already running"), std::string::npos)
        << readFile(dir.path() / "second.log");
    ::kill(first->pid(), SIGTERM);
    EXPECT_EQ(first->exitStatus(), 0);
}

TEST_F(RunningCopies, ARunningCopyThatNeverAnswersIsLeftAloneAndTheNewStartSaysSo) {
    auto first = startListening("first.log");
    ASSERT_TRUE(first->running());
    ASSERT_EQ(::kill(first->pid(), SIGSTOP), 0);
    auto second = start("second.log");
    // A copy that stays stopped never answers; within 40 s the new start must give up with status
    // 1 and leave it be.
    EXPECT_EQ(second->exitStatus(40), 1);
    EXPECT_NE(readFile(dir.path() / "second.log").find("Sorrelwick: already running but not answering"),
              std::string::npos)
        << readFile(dir.path() / "second.log");
    ::kill(first->pid(), SIGCONT);
    EXPECT_TRUE(first->running());
    ::kill(first->pid(), SIGTERM);
    EXPECT_EQ(first->exitStatus(), 0);
}

/// Live processes of the app whose environment names this test's runtime folder.
int copiesRunningWith(const std::string& entry) {
    // Counts live processes under /proc whose environment holds exactly `entry`; only processes
    // started with this test's runtime folder have it.
    int n = 0;
    for (const auto& e : fs::directory_iterator("/proc")) {
        const std::string name = e.path().filename();
        // Skips entries that are not process ids, such as "self".
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        const pid_t pid = std::stoi(name);
        // Skips pids that SingleCopy::isGone reports as gone.
        if (SingleCopy::isGone(pid)) continue;
        // The environment is a list of NUL-terminated entries; if it cannot be read, the loop
        // reads nothing and the process is not counted.
        std::ifstream in(e.path() / "environ", std::ios::binary);
        std::string variable;
        while (std::getline(in, variable, '\0'))
            if (variable == entry) {
                ++n;
                break;
            }
    }
    return n;
}

// Three starts at the same moment, twenty times over: exactly one must be left running, and with a
// damaged settings file only that one may set the file aside.
TEST_F(RunningCopies, CopiesStartedAtTheSameMomentLeaveExactlyOne) {
    const std::string marker = "XDG_RUNTIME_DIR=" + runtime().string();
    const fs::path settings = dir.path() / "config" / "Sorrelwick" / "settings.json";
    fs::create_directories(settings.parent_path());
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // Every other round starts on a damaged file: only the one running copy sets it aside.
        const bool damaged = round % 2 == 1;
        // Writes text that is not JSON, for example "{not json 3", for the copies to find.
        if (damaged) std::ofstream(settings, std::ios::trunc) << "{not json " << round;
        std::vector<std::unique_ptr<Process>> copies;
        for (int i = 0; i < 3; ++i)
            copies.push_back(start("round" + std::to_string(round) + "-" + std::to_string(i) + ".log"));
        // Two of them hand over to the third and end with status 0.
        int ended = 0;
        ASSERT_TRUE(waitUntil(
            [&] {
                ended = 0;
                for (auto& c : copies)
                    ended += c->running() ? 0 : 1;
                // Waits for two of the three to end; the third keeps running.
                return ended >= 2;
            },
            60));
        int running = 0;
        for (auto& c : copies) {
            if (c->running()) {
                ++running;
                continue;
            }
            // running() has already reaped these, so exitStatus returns at once with the recorded
            // status.
            EXPECT_EQ(c->exitStatus(1), 0);
        }
        EXPECT_EQ(running, 1);
        // Checks through /proc as well that no other copy with this runtime folder is still alive.
        EXPECT_EQ(copiesRunningWith(marker), 1);
        if (damaged) {
            int kept = 0;
            for (const auto& e : fs::directory_iterator(settings.parent_path())) {
                if (!e.path().filename().string().starts_with("settings.json.damaged-")) continue;
                ++kept;
                // rfind at position 0 returning 0 means the set-aside file starts with the damaged
                // text.
                EXPECT_EQ(readFile(e.path()).rfind("{not json", 0), 0u) << "only damaged files are set aside";
                // Removed, so the next damaged round counts only the file it set aside itself.
                fs::remove(e.path());
            }
            EXPECT_EQ(kept, 1);
        }
        for (auto& c : copies)
            if (c->running()) {
                ::kill(c->pid(), SIGTERM);
                EXPECT_EQ(c->exitStatus(), 0);
            }
        // After the last copy quits, the settings file is a valid JSON object again.
        EXPECT_EQ(nlohmann::json::parse(readFile(settings), nullptr, false).is_object(), true)
            << readFile(settings);
    }
}

// socketPathFor picks the folder for the socket: the runtime folder when one is given, or else a
// folder of our own under the fallback, made private when missing and refused when it is not safe
// to use.
TEST(SocketFolder, WithoutARuntimeFolderOnlyAPrivateFolderOfOursIsUsed) {
    TempDir tmp;
    const std::string uid = std::to_string(::getuid());
    const fs::path mine = tmp.path() / ("sorrelwick-" + uid);
    QString problem;
    // Made when missing, private, and used.
    EXPECT_EQ(
        SingleCopy::socketPathFor({}, QString::fromStdString(tmp.path().string()), &problem).toStdString(),
        (mine / "sorrelwick").string());
    struct stat st {};
    ASSERT_EQ(::lstat(mine.c_str(), &st), 0);
    // The folder it made holds only owner rights, mode 0700.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // The runtime folder wins when there is one.
    EXPECT_EQ(SingleCopy::socketPathFor(QString::fromStdString(tmp.path().string()),
                                        QStringLiteral("/nowhere"), &problem)
                  .toStdString(),
              (tmp.path() / ("sorrelwick-" + uid)).string());

    // Open to others, a link, a file, or someone else's: refused, with the reason.
    const auto refused = [&](const std::function<void()>& prepare, const char* what) {
        SCOPED_TRACE(what);
        // Each case starts from no folder, then `prepare` leaves the thing that must be refused.
        fs::remove_all(mine);
        prepare();
        problem.clear();
        EXPECT_TRUE(
            SingleCopy::socketPathFor({}, QString::fromStdString(tmp.path().string()), &problem).isEmpty());
        // A refusal always comes with a reason in `problem`.
        EXPECT_FALSE(problem.isEmpty());
    };
    refused(
        [&] {
            // The comma sequences the two calls: the folder is made, then opened to everyone.
            fs::create_directory(mine), fs::permissions(mine, fs::perms::owner_all | fs::perms::others_all);
        },
        "open to everyone");
    refused(
        [&] {
            // The link's target is relative and resolves to the folder next to it, so the link
            // itself points at a real folder.
            fs::create_directory(tmp.path() / "elsewhere"), fs::create_directory_symlink("elsewhere", mine);
        },
        "a link to a folder");
    refused([&] { std::ofstream(mine) << "x"; }, "a file");
    // Only root can give the folder to another user; 65534 is used as that other user and group.
    if (::getuid() == 0) {
        refused(
            [&] {
                fs::create_directory(mine);
                fs::permissions(mine, fs::perms::owner_all);
                ASSERT_EQ(::chown(mine.c_str(), 65534, 65534), 0);
            },
            "another user's");
    }
}

TEST_F(RunningCopies, ADisplayThatCannotBeOpenedIsSaidAndEndsWithStatusOne) {
    // An X display that cannot be reached, the same with the platform setting empty, and neither
    // display nor runtime folder.
    const std::vector<std::vector<std::string>> environments = {
        {"DISPLAY=:9876", "PATH=/usr/bin:/bin", "HOME=" + dir.path().string(),
         "XDG_RUNTIME_DIR=" + runtime().string()},
        {"QT_QPA_PLATFORM=", "DISPLAY=:9876", "PATH=/usr/bin:/bin", "HOME=" + dir.path().string(),
         "XDG_RUNTIME_DIR=" + runtime().string()},
        {"QT_QPA_PLATFORM=", "PATH=/usr/bin:/bin", "HOME=" + dir.path().string()},
    };
    int n = 0;
    for (const auto& env : environments) {
        const fs::path out = dir.path() / ("display" + std::to_string(n++) + ".log");
        Process p({SORRELWICK_APP}, env, out);
        // Each must end with status 1, saying which of the two problems stopped it, and never
        // crash.
        EXPECT_EQ(p.exitStatus(20), 1) << readFile(out);
        const std::string said = readFile(out);
        EXPECT_TRUE(said.find("cannot open the display") != std::string::npos ||
                    said.find("no graphical session") != std::string::npos)
            << said;
        EXPECT_EQ(said.find("core dumped"), std::string::npos);
    }
}

TEST_F(RunningCopies, TheSettingsFileEditedWhileItRunsIsTakenUpAndAnInvalidOneKeptAside) {
    const fs::path settings = dir.path() / "config" / "Sorrelwick" / "settings.json";
    fs::create_directories(settings.parent_path());
    std::ofstream(settings) << R"({"hasOnboarded": true})";
    auto app = startListening("app.log");
    ASSERT_TRUE(app->running());
    // Waits until the app has written its full settings, which then contain gestureMap.
    ASSERT_TRUE(waitUntil([&] { return readFile(settings).find("gestureMap") != std::string::npos; }));

    // An editor saves several keys, one the program does not know, and a break length it clamps
    // when it takes the edit up (as the window's own change, which writes the file).
    auto edited = nlohmann::json::parse(readFile(settings));
    edited["sensitivity"] = 1.75;
    edited["showHUD"] = false;
    edited["eyeBreakMinutes"] = 0;
    // A key the program does not know, holding a null and the largest 64-bit unsigned value, must
    // come back unchanged.
    edited["myOwnNote"] = nlohmann::json::array({1, nullptr, 18446744073709551615ull});
    std::ofstream(dir.path() / "edit.tmp") << edited.dump(2);
    // The edit is written beside the file and renamed over it, replacing the file in one step.
    fs::rename(dir.path() / "edit.tmp", settings);
    nlohmann::json now;
    EXPECT_TRUE(waitUntil(
        [&] {
            now = nlohmann::json::parse(readFile(settings), nullptr, false);
            // eyeBreakMinutes 0 is clamped to 1, so reading 1 shows the app took the edit up and
            // wrote the file again.
            return now.is_object() && now.value("eyeBreakMinutes", 0) == 1;
        },
        10))
        << readFile(settings) << readFile(dir.path() / "app.log");
    EXPECT_EQ(now["sensitivity"], 1.75);
    EXPECT_EQ(now["showHUD"], false);
    EXPECT_EQ(now["myOwnNote"], edited["myOwnNote"]);
    EXPECT_EQ(now["hasOnboarded"], true);

    // Half a file, saved in place: kept aside, never overwritten, and the settings in use written again.
    const std::string half = R"({"hasOnboarded": true, "sensitiv)";
    // Truncating and writing in place leaves a half file that does not parse.
    std::ofstream(settings, std::ios::trunc) << half;
    std::optional<fs::path> kept;
    EXPECT_TRUE(waitUntil(
        [&] {
            for (const auto& e : fs::directory_iterator(settings.parent_path()))
                if (e.path().filename().string().starts_with("settings.json.damaged-")) kept = e.path();
            return kept && nlohmann::json::parse(readFile(settings), nullptr, false).is_object();
        },
        10))
        << readFile(dir.path() / "app.log");
    ASSERT_TRUE(kept);
    // The set-aside copy holds exactly the damaged bytes.
    EXPECT_EQ(readFile(*kept), half);
    now = nlohmann::json::parse(readFile(settings), nullptr, false);
    // The rewritten file comes from the settings in use, so the last good edit is kept.
    EXPECT_EQ(now["sensitivity"], 1.75);
    EXPECT_EQ(now["myOwnNote"], edited["myOwnNote"]);

    // SIGTERM right after an edit: the edit and the change it brings (the clamp) are written.
    edited = nlohmann::json::parse(readFile(settings));
    // 3 seconds is below the bound the app clamps to; the expected result is 5.
    edited["eyeBreakSeconds"] = 3;
    edited["sensitivity"] = 0.5;
    std::ofstream(dir.path() / "edit.tmp") << edited.dump(2);
    fs::rename(dir.path() / "edit.tmp", settings);
    ::kill(app->pid(), SIGTERM);
    EXPECT_EQ(app->exitStatus(), 0);
    EXPECT_EQ(readFile(*kept), half);
    now = nlohmann::json::parse(readFile(settings), nullptr, false);
    EXPECT_EQ(now["sensitivity"], 0.5);
    // SIGTERM straight after the edit must still leave the clamped value written.
    EXPECT_EQ(now["eyeBreakSeconds"], 5) << readFile(dir.path() / "app.log");
}

TEST_F(RunningCopies, ASettingsLinkToAFifoIsLeftAsItIsAndTheProgramRunsOnDefaults) {
    // Opening the FIFO would block the start for good; moving it would take it from its owner.
    const fs::path settings = dir.path() / "config" / "Sorrelwick" / "settings.json";
    const fs::path pipe = dir.path() / "pipe";
    fs::create_directories(settings.parent_path());
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // settings.json becomes a link to a FIFO, which the app must neither open nor move.
    fs::create_symlink(pipe, settings);
    struct stat before {};
    ASSERT_EQ(::stat(pipe.c_str(), &before), 0);

    auto app = startListening("app.log");
    ASSERT_TRUE(app->running()) << readFile(dir.path() / "app.log");
    ::kill(app->pid(), SIGTERM);
    EXPECT_EQ(app->exitStatus(), 0) << readFile(dir.path() / "app.log");
    const std::string log = readFile(dir.path() / "app.log");
    EXPECT_NE(log.find(settings.string() + " is a link to " + pipe.string() + ", which is a named pipe"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("the default settings are used"), std::string::npos) << log;
    struct stat after {};
    ASSERT_EQ(::stat(pipe.c_str(), &after), 0);
    EXPECT_TRUE(S_ISFIFO(after.st_mode));
    // The same inode shows that the FIFO itself stayed where it was, not just a new one of the
    // same name.
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_TRUE(fs::is_symlink(settings));
    // The settings folder holds only the link: no damaged copy and no new settings file.
    EXPECT_EQ(std::distance(fs::directory_iterator(settings.parent_path()), fs::directory_iterator()), 1);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 4)
        << "config, run, pipe and the log: nothing set aside";
}

namespace {

// Reads the VmRSS line of /proc/<pid>/status, e.g. "VmRSS:    23456 kB"; stol skips the spaces and
// stops at " kB". -1 when the line is missing.
long residentKiB(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return -1;
}

/// A raw, non-blocking client connection to `path`; -1 when none can be made.
int connectRaw(const fs::path& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // Copies at most one byte fewer than the field, so the zero-filled last byte ends the path.
    path.string().copy(addr.sun_path, sizeof addr.sun_path - 1);
    // A non-blocking connect fails at once rather than waiting, for example while the listener's
    // queue is full.
    if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

/// Waits for what the other end sends, until it hangs up or `seconds` pass: the text, and whether
/// it hung up.
std::pair<std::string, bool> answerTo(int fd, double seconds = 5) {
    std::string text;
    bool closed = false;
    waitUntil(
        [&] {
            char buf[512];
            const ssize_t n = ::recv(fd, buf, sizeof buf, MSG_DONTWAIT);
            if (n > 0) text.append(buf, static_cast<std::size_t>(n));
            // End of stream or an error other than "would block" counts as a hang-up; "would
            // block" only means nothing has arrived yet.
            closed = n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
            return closed || text.find('\n') != std::string::npos;
        },
        seconds);
    return {text, closed};
}

} // namespace

// A client that writes lines and never reads the answers must not make the running copy grow.
TEST_F(RunningCopies, AClientThatSendsLinesAndNeverReadsTheAnswersCostsNoMemory) {
    auto app = startListening("app.log");
    ASSERT_TRUE(app->running());
    // Idle: once start-up and the settings window's warm-up are over, the size holds still.
    long idle = residentKiB(app->pid());
    // Waits until the resident size stays within 256 KiB for two seconds, resetting the baseline
    // on each larger move.
    ASSERT_TRUE(waitUntil(
        [&, last = std::chrono::steady_clock::now()]() mutable {
            const long now = residentKiB(app->pid());
            if (std::abs(now - idle) > 256) idle = now, last = std::chrono::steady_clock::now();
            return std::chrono::steady_clock::now() - last > std::chrono::seconds(2);
        },
        60));

    std::string lines;
    // Appends six-byte lines until the buffer is 64 KiB: 10923 lines, 65538 bytes.
    while (lines.size() < 65536)
        lines += "hello\n";
    // 100 MiB in total, e.g. about 1600 sends of the 64 KiB buffer.
    const std::size_t total = 100u << 20;
    std::size_t sent = 0;
    long most = idle;
    int connections = 0;
    int fd = -1;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(240);
    while (sent < total && std::chrono::steady_clock::now() < deadline) {
        if (fd < 0) {
            fd = connectRaw(socket());
            ++connections;
            // A failed connect is counted and tried again at once, until the deadline.
            if (fd < 0) continue;
        }
        pollfd p{fd, POLLOUT, 0};
        ::poll(&p, 1, 100);
        const ssize_t n = ::send(fd, lines.data(), lines.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) sent += static_cast<std::size_t>(n);
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
            // Hung up on: the next connection goes on where this one stopped.
            ::close(fd);
            fd = -1;
            // Samples the size at each hang-up, when unread answers may be at their largest.
            most = std::max(most, residentKiB(app->pid()));
        }
    }
    if (fd >= 0) ::close(fd);
    most = std::max(most, residentKiB(app->pid()));
    ASSERT_GE(sent, total) << "bytes sent in time";
    // Growth of less than 8 MiB over 100 MiB sent means the unread answers are not being kept.
    EXPECT_LT(most - idle, 8 * 1024) << "KiB more than idle (" << idle << " KiB) after " << sent
                                     << " bytes on " << connections << " connections";
    // Still the running copy, and answering.
    auto again = start("again.log");
    EXPECT_EQ(again->exitStatus(30), 0) << readFile(dir.path() / "again.log");
    EXPECT_TRUE(app->running());
    ::kill(app->pid(), SIGTERM);
    EXPECT_EQ(app->exitStatus(), 0);
}

// The app under a 1024-descriptor limit while this test holds 1100 connections to it: it must keep
// listening.
TEST_F(RunningCopies, ManyConnectionsUnderTheUsualDescriptorLimitNeverStopTheListening) {
    const auto prlimit = Spawn::findExecutable("prlimit");
    ASSERT_TRUE(prlimit) << "util-linux's prlimit sets the copy's limit";
    auto app = startListening("app.log", {}, {*prlimit, "--nofile=1024:1024"});
    ASSERT_TRUE(app->running());
    // This side needs more descriptors than the copy may have.
    rlimit mine{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &mine), 0);
    const rlimit before = mine;
    // Raises only this process's soft limit, to at most 4096 and never above the hard limit.
    if (mine.rlim_cur < 2048) mine.rlim_cur = std::min<rlim_t>(mine.rlim_max, 4096);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &mine), 0);
    // 1100 connections plus room for the test's own files.
    ASSERT_GE(mine.rlim_cur, 1200u) << "the test needs 1100 descriptors of its own";

    std::vector<int> held;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (held.size() < 1100 && std::chrono::steady_clock::now() < deadline) {
        // A full queue refuses for a moment: the copy takes them in turn.
        if (const int fd = connectRaw(socket()); fd >= 0)
            held.push_back(fd);
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(held.size(), 1100u) << "connections made";
    EXPECT_TRUE(fs::exists(socket())) << "the socket stays";
    EXPECT_TRUE(app->running());
    for (int fd : held)
        ::close(fd);
    // Restores the limit before the app is started again.
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &before), 0);

    auto again = start("again.log");
    EXPECT_EQ(again->exitStatus(30), 0) << readFile(dir.path() / "again.log");
    EXPECT_TRUE(waitUntil([&] {
        return readFile(dir.path() / "app.log").find("opened again") != std::string::npos;
    })) << readFile(dir.path() / "app.log");
    ::kill(app->pid(), SIGTERM);
    EXPECT_EQ(app->exitStatus(), 0);
}

// Run as root against a copy running as nobody: every line root sends must be closed unanswered,
// while nobody's own starts are still served.
TEST_F(RunningCopies, AnotherUsersCopyTakesNoRequestFromRoot) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can reach another user's socket";
    const auto setpriv = Spawn::findExecutable("setpriv");
    ASSERT_TRUE(setpriv) << "util-linux's setpriv runs the copy as nobody";
    // The copy's own folders, as nobody's session would have them.
    fs::permissions(dir.path(), fs::perms::owner_all | fs::perms::others_exec);
    for (const fs::path& own : {runtime(), dir.path() / "config"})
        ASSERT_EQ(::chown(own.c_str(), 65534, 65534), 0);
    const std::vector<std::string> asNobody{*setpriv, "--reuid=65534", "--regid=65534", "--clear-groups"};
    // The copy names its socket after its own user id, 65534.
    const fs::path nobodysSocket = runtime() / "sorrelwick-65534";
    auto app = start("app.log", {}, asNobody);
    ASSERT_TRUE(waitUntil([&] { return fs::exists(nobodysSocket) || !app->running(); }, 20))
        << readFile(dir.path() / "app.log");
    ASSERT_TRUE(app->running()) << readFile(dir.path() / "app.log");

    // A quit, a reopen and an unknown line: none may be acted on or answered.
    for (const char* line : {"quit\n", "reopen\n", "hello\n"}) {
        SCOPED_TRACE(line);
        const int fd = connectRaw(nobodysSocket);
        ASSERT_GE(fd, 0) << "root reaches the socket file";
        (void)::send(fd, line, std::strlen(line), MSG_NOSIGNAL);
        const auto [text, closed] = answerTo(fd);
        ::close(fd);
        EXPECT_TRUE(closed);
        EXPECT_EQ(text, "") << "closed unanswered";
    }
    // Its own user is still answered: a second start of nobody's is a reopen.
    auto again = start("again.log", {}, asNobody);
    EXPECT_EQ(again->exitStatus(30), 0) << readFile(dir.path() / "again.log");
    EXPECT_TRUE(waitUntil([&] {
        return readFile(dir.path() / "app.log").find("opened again") != std::string::npos;
    })) << readFile(dir.path() / "app.log");
    const std::string log = readFile(dir.path() / "app.log");
    EXPECT_EQ(log.find("this copy quits"), std::string::npos) << log;
    // The first and last "opened again" are the same match, so only nobody's second start was
    // taken as a reopen.
    EXPECT_EQ(log.find("opened again"), log.rfind("opened again")) << "only nobody's own reopen";
    EXPECT_TRUE(app->running());
    ::kill(app->pid(), SIGTERM);
    EXPECT_EQ(app->exitStatus(), 0) << readFile(dir.path() / "app.log");
}

// In-process: listeners that lie about who they are, or answer and then ignore the request.
namespace {

/// Answers every line on `path` with "sorrelwick <pid> ..." and otherwise does nothing, until
/// killed. Runs in a child process (see main) or a thread.
void answerAndStay(const std::string& path, pid_t claimed, const std::atomic<bool>* stop = nullptr) {
    // Listening before the socket appears at `path`: the tests take the file for a ready peer.
    int server = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Binds at a side path and renames it into place, so the socket file appears only once it is
    // listening, and the tests take its existence as a ready peer.
    const std::string staging = path + ".new";
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", staging.c_str());
    ::unlink(staging.c_str());
    if (::bind(server, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(server, 8) != 0 ||
        ::rename(staging.c_str(), path.c_str()) != 0)
        return;
    // An answer claiming `claimed` as its pid, with build "stubborn".
    const std::string line = "sorrelwick " + std::to_string(claimed) + " 0.1.0 stubborn\n";
    while (!stop || !stop->load()) {
        pollfd p{server, POLLIN, 0};
        // A 50 ms poll, so the stop flag is checked often when this runs in a thread.
        if (::poll(&p, 1, 50) <= 0) continue;
        int client = ::accept4(server, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) continue;
        char buf[256];
        pollfd c{client, POLLIN, 0};
        // Sends the answer after every read, until the client is silent for 3 s or hangs up;
        // requests are never acted on.
        while (::poll(&c, 1, 3000) > 0 && ::read(client, buf, sizeof buf) > 0)
            if (::write(client, line.data(), line.size()) < 0) break;
        ::close(client);
    }
    ::close(server);
}

std::string selfPath() {
    // This test binary's own path, copied under other names so it can pose as a copy.
    return fs::read_symlink("/proc/self/exe").string();
}

} // namespace

TEST_F(RunningCopies, AnAnswerNamingAnotherProcessIsNotBelievedAndNothingIsSignalled) {
    const fs::path impostor = dir.path() / "sorrelwick";
    fs::copy_file("/bin/sleep", impostor);
    // Same user and name as the app, so only the socket's answer could point at it.
    Process victim({impostor.string(), "60"}, {"PATH=/usr/bin:/bin"}, dir.path() / "victim.log");
    ASSERT_TRUE(waitUntil([&] { return SingleCopy::isOurs(victim.pid()); }))
        << "same user and name: only the socket's word could point at it";

    std::atomic<bool> stop{false};
    std::thread liar([&] { answerAndStay(socket().string(), victim.pid(), &stop); });
    ASSERT_TRUE(waitUntil([&] { return fs::exists(socket()); }));

    SingleCopy copies({"0.1.0", "mine"}, QString::fromStdString(socket().string()));
    // The answer names the sleeping process, which ask must not believe.
    EXPECT_FALSE(copies.ask());
    // closeOtherCopies also reports no copy closed, and the victim is never signalled.
    EXPECT_FALSE(copies.closeOtherCopies());
    stop = true;
    liar.join();
    EXPECT_TRUE(victim.running());
    // The tested SingleCopy still ends up listening.
    EXPECT_TRUE(copies.isListening());
}

TEST_F(RunningCopies, ACopyThatAnswersButStaysIsStoppedAfterTheWait) {
    // This test program under the app's name: it answers for itself and ignores the request.
    const fs::path stubborn = dir.path() / "bin" / "sorrelwick";
    fs::create_directories(stubborn.parent_path());
    fs::copy_file(selfPath(), stubborn);
    // This binary under the app's name, answering for its own pid and ignoring any request.
    Process copy({stubborn.string(), "--answer-and-stay", socket().string()}, {"PATH=/usr/bin:/bin"},
                 dir.path() / "stubborn.log");
    ASSERT_TRUE(waitUntil([&] { return fs::exists(socket()); }));

    SingleCopy copies({"0.1.0", "mine"}, QString::fromStdString(socket().string()));
    auto peer = copies.ask();
    ASSERT_TRUE(peer);
    EXPECT_EQ(peer->pid, copy.pid());
    EXPECT_EQ(peer->identity.build, QStringLiteral("stubborn"));
    // It answers but never quits, so after the wait it is stopped.
    auto closed = copies.closeOtherCopies();
    ASSERT_TRUE(closed);
    EXPECT_EQ(closed->pid, copy.pid());
    // -1 with the child reaped means it was killed, not that it exited.
    EXPECT_EQ(copy.exitStatus(5), -1) << "killed, not exited";
    EXPECT_FALSE(copy.running());
    EXPECT_TRUE(copies.isListening());
}

TEST_F(RunningCopies, ACopyThatAnswersButIsNotCalledSorrelwickIsLeftAlone) {
    const fs::path other = dir.path() / "bin" / "something-else";
    fs::create_directories(other.parent_path());
    fs::copy_file(selfPath(), other);
    Process copy({other.string(), "--answer-and-stay", socket().string()}, {"PATH=/usr/bin:/bin"},
                 dir.path() / "other.log");
    ASSERT_TRUE(waitUntil([&] { return fs::exists(socket()); }));

    SingleCopy copies({"0.1.0", "mine"}, QString::fromStdString(socket().string()));
    // The copy answers and closeOtherCopies reports it, but the process runs on, being named
    // otherwise.
    ASSERT_TRUE(copies.closeOtherCopies());
    EXPECT_TRUE(copy.running());
}

// The listener's limits, in-process with raw clients.
namespace {

/// A raw client connection to the socket at `path`; -1 when it cannot connect.
int connectTo(const fs::path& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    path.string().copy(addr.sun_path, sizeof addr.sun_path - 1);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

/// Runs the event loop until `done` holds or `seconds` pass.
bool serveUntil(const std::function<bool()>& done, double seconds = 10) {
    return waitUntil(
        [&] {
            // Each pass handles events for at most 5 ms, then checks `done`.
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            return done();
        },
        seconds);
}

/// What the client has been sent so far and whether the listener hung up.
struct Heard {
    std::string text;
    bool closed = false;
};

// Takes all that has arrived without blocking; stops at "would block" and marks a hang-up on end
// of stream or any other error.
void listen(int fd, Heard& heard) {
    char buf[4096];
    for (;;) {
        const ssize_t n = ::recv(fd, buf, sizeof buf, MSG_DONTWAIT);
        if (n > 0) {
            heard.text.append(buf, static_cast<std::size_t>(n));
            continue;
        }
        // Only reached after n is 0 or negative, so errno is read only after a failed recv.
        if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) heard.closed = true;
        return;
    }
}

class Listener : public ::testing::Test {
protected:
    void SetUp() override {
        // The lock first, then the socket, as each test needs a listening copy at `path`.
        ASSERT_TRUE(copies.takeLock());
        ASSERT_TRUE(copies.listen());
    }
    /// Sends `text` on a new connection and serves until it is answered or hung up on.
    Heard exchange(const std::string& text, double seconds = 10) {
        Heard heard;
        const int fd = connectTo(path);
        // A connection refused reads as an unanswered hang-up.
        if (fd < 0) return {"", true};
        (void)::send(fd, text.data(), text.size(), MSG_NOSIGNAL);
        serveUntil(
            [&] {
                listen(fd, heard);
                return heard.closed || heard.text.find('\n') != std::string::npos;
            },
            seconds);
        ::close(fd);
        return heard;
    }

    TempDir dir;
    // A path of its own inside the test folder, apart from the runtime folder the app uses.
    fs::path path = dir.path() / "sorrelwick-test";
    SingleCopy copies{{"0.1.0", "mine"}, QString::fromStdString(path.string())};
};

} // namespace

TEST_F(Listener, AnswersLinesAndHangsUpOnLinesTooLongOrAnswersLeftUnread) {
    const std::string answer = "sorrelwick " + std::to_string(::getpid()) + " 0.1.0 mine\n";
    EXPECT_EQ(exchange("hello\n").text, answer);
    // A line of exactly longestLine characters is still answered; one more character is refused.
    EXPECT_EQ(exchange(std::string(SingleCopy::longestLine, 'h') + "\n").text, answer) << "the longest line";
    Heard tooLong = exchange(std::string(SingleCopy::longestLine + 1, 'h') + "\n");
    EXPECT_TRUE(tooLong.closed);
    EXPECT_EQ(tooLong.text, "");
    // Four times the longest line with no line end is hung up on without an answer.
    Heard noEnd = exchange(std::string(4 * SingleCopy::longestLine, 'h'));
    EXPECT_TRUE(noEnd.closed);
    EXPECT_EQ(noEnd.text, "");

    // A client that sends and never reads: once what waits unread passes the bound, it is dropped.
    const int greedy = connectTo(path);
    ASSERT_GE(greedy, 0);
    // 1000 six-byte lines, 6000 bytes for each send.
    const std::string lines = [] {
        std::string l;
        for (int i = 0; i < 1000; ++i)
            l += "hello\n";
        return l;
    }();
    std::size_t sent = 0;
    bool hungUp = false;
    EXPECT_TRUE(serveUntil(
        [&] {
            const ssize_t n = ::send(greedy, lines.data(), lines.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n > 0) sent += static_cast<std::size_t>(n);
            if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) hungUp = true;
            // Stops at a hang-up or after 64 MiB, whichever comes first.
            return hungUp || sent > (64u << 20);
        },
        60))
        << sent;
    EXPECT_TRUE(hungUp) << "still taking lines after " << sent << " bytes";
    // The hang-up must come before 16 MiB have been sent.
    EXPECT_LT(sent, 16u << 20) << "hung up on long before";
    ::close(greedy);
    EXPECT_EQ(exchange("hello\n").text, answer) << "and it goes on answering others";
}

TEST_F(Listener, TakesOnlyAFewConnectionsAtOnceAndClosesIdleOnes) {
    std::vector<int> idle;
    // Fills the listener with as many idle connections as it will hold at once.
    for (int i = 0; i < SingleCopy::maxConnections; ++i) {
        idle.push_back(connectTo(path));
        ASSERT_GE(idle.back(), 0);
    }
    // Serves for 0.3 s so the listener takes all of them in before the extra one arrives.
    serveUntil([] { return false; }, 0.3);
    // One more is hung up on at once, unanswered, while the others are held.
    Heard extra = exchange("hello\n", 3);
    EXPECT_TRUE(extra.closed);
    EXPECT_EQ(extra.text, "");

    // Those that say nothing are closed after a few seconds.
    std::vector<Heard> heard(idle.size());
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(serveUntil(
        [&] {
            bool all = true;
            for (std::size_t i = 0; i < idle.size(); ++i) {
                listen(idle[i], heard[i]);
                all = all && heard[i].closed;
            }
            return all;
        },
        SingleCopy::idleTimeout + 20));
    // The closes come no sooner than a second short of the timeout, so idle clients are not
    // dropped early.
    EXPECT_GE(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
              SingleCopy::idleTimeout - 1);
    for (int fd : idle)
        ::close(fd);
    EXPECT_FALSE(exchange("hello\n").closed) << "answered again once they are gone";
}

TEST_F(Listener, RunningOutOfDescriptorsNeverEndsTheListeningAndIsSaidOnce) {
    std::vector<std::string> said;
    Log::ScopedSink sink([&](Log::Level, std::string_view line) { said.emplace_back(line); });
    const std::string answer = "sorrelwick " + std::to_string(::getpid()) + " 0.1.0 mine\n";
    rlimit before{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &before), 0);
    for (int round = 0; round < 2; ++round) {
        // The clients' descriptors first; then this process may open none until the limit is back.
        const int client = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        ASSERT_GE(client, 0);
        // dup returns the lowest free descriptor number; with the limit set to it, every lower
        // number is in use and nothing new can be opened. E.g. lowest 9 allows descriptors 0 to 8
        // only.
        const int lowest = ::dup(client);
        ::close(lowest);
        rlimit full{static_cast<rlim_t>(lowest), before.rlim_max};
        ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &full), 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        path.string().copy(addr.sun_path, sizeof addr.sun_path - 1);
        // Connecting needs no new descriptor on this side, but accepting the connection would.
        const bool connected = ::connect(client, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
        if (connected) (void)::send(client, "hello\n", 6, MSG_NOSIGNAL);
        serveUntil([] { return false; }, 0.6);
        // Confirms the limit still left no descriptor free while the listener was being served.
        const bool outOfDescriptors = ::dup(client) < 0 && errno == EMFILE;
        // Restored before the ASSERTs, so a failed check never leaves the process without
        // descriptors.
        ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &before), 0);
        ASSERT_TRUE(connected);
        ASSERT_TRUE(outOfDescriptors);
        EXPECT_TRUE(copies.isListening());
        EXPECT_TRUE(fs::exists(path)) << "the socket stays";
        // Once descriptors are free again the waiting client is answered.
        Heard heard;
        EXPECT_TRUE(serveUntil([&] {
            listen(client, heard);
            return heard.closed || heard.text.find('\n') != std::string::npos;
        }));
        EXPECT_EQ(heard.text, answer);
        ::close(client);
    }
    const auto told = std::count_if(said.begin(), said.end(), [](const std::string& l) {
        return l.find("cannot take a connection") != std::string::npos;
    });
    // Two rounds out of descriptors, but the problem is logged only once.
    EXPECT_EQ(told, 1) << "said once";
}

TEST_F(Listener, StoppingRemovesOnlyItsOwnSocketFile) {
    // Another copy has put its socket in the path meanwhile.
    fs::remove(path);
    SingleCopy other({"0.1.0", "other"}, QString::fromStdString(path.string()));
    ASSERT_TRUE(other.listen());
    copies.stopListening();
    // Stopping the first leaves the other copy's socket in place.
    EXPECT_TRUE(fs::exists(path));
    other.stopListening();
    EXPECT_FALSE(fs::exists(path));
}

TEST(SingleCopyFacts, OnlyThisUsersLiveSorrelwickProcessesAreOurs) {
    // Same user but not named sorrelwick, so not ours.
    EXPECT_FALSE(SingleCopy::isOurs(::getpid())) << "the test binary is not called sorrelwick";
    EXPECT_FALSE(SingleCopy::isOurs(1));
    // A pid far above any in use counts as gone.
    EXPECT_TRUE(SingleCopy::isGone(999999999));
    EXPECT_FALSE(SingleCopy::isGone(::getpid()));
}

int printWhatTheToolkitLeaves(int argc, char** argv);

int main(int argc, char** argv) {
    if (argc >= 2 && std::string_view(argv[1]) == "--toolkit-leaves") {
        // Drops the option and puts the program name in its place, so the function sees a usual
        // argv.
        argv[1] = argv[0];
        return printWhatTheToolkitLeaves(argc - 1, argv + 1);
    }
    if (argc == 3 && std::string_view(argv[1]) == "--answer-and-stay") {
        // Child mode for the in-process tests: answers on the given socket until killed.
        answerAndStay(argv[2], ::getpid());
        return 0;
    }
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::testing::InitGoogleTest(&argc, argv);
    // Qt's local sockets and serveUntil need the application object that the tests' event loop
    // runs on.
    QCoreApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
