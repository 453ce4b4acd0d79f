// SPDX-License-Identifier: GPL-3.0-or-later
// One running copy per user: the real program started twice, and the socket's rules in-process.

#include "app/SingleCopy.h"

#include "ChildProcess.h"
#include "LinuxTestSupport.h"
#include "TempDir.h"

#include <QCoreApplication>
#include <QLocalServer>
#include <QLocalSocket>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <poll.h>
#include <sstream>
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
    Process(const std::vector<std::string>& argv, const std::vector<std::string>& env, const fs::path& output)
        : pid_(startChild(argv, env, output.string())) {}
    ~Process() {
        if (pid_ > 0 && !exited_) stopChild(pid_);
    }
    pid_t pid() const { return pid_; }
    /// Waits for the exit (bounded); the exit status, or -1 when it is still running or was killed.
    int exitStatus(double seconds = 10) {
        if (!exited_) {
            waitUntil([&] { return ::waitpid(pid_, &status_, WNOHANG) == pid_; }, seconds) ? exited_ = true
                                                                                           : false;
        }
        return exited_ && WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
    }
    bool running() {
        if (exited_) return false;
        if (::waitpid(pid_, &status_, WNOHANG) == pid_) exited_ = true;
        return !exited_;
    }

private:
    pid_t pid_;
    int status_ = 0;
    bool exited_ = false;
};

class RunningCopies : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(runtime());
        fs::permissions(runtime(), fs::perms::owner_all);
        fs::create_directories(dir.path() / "config");
    }

    fs::path runtime() const { return dir.path() / "run"; }
    fs::path socket() const { return runtime() / ("sorrelwick-" + std::to_string(::getuid())); }

    std::vector<std::string> env(const std::string& build = {}) const {
        std::vector<std::string> e{"QT_QPA_PLATFORM=offscreen", "XDG_RUNTIME_DIR=" + runtime().string(),
                                   "XDG_CONFIG_HOME=" + (dir.path() / "config").string(),
                                   "HOME=" + dir.path().string(), "PATH=/usr/bin:/bin"};
        if (!build.empty()) e.push_back("SORRELWICK_BUILD_ID=" + build);
        return e;
    }

    std::unique_ptr<Process> start(const std::string& log, const std::string& build = {}) {
        return std::make_unique<Process>(std::vector<std::string>{SORRELWICK_APP}, env(build),
                                         dir.path() / log);
    }

    /// Started and listening.
    std::unique_ptr<Process> startListening(const std::string& log, const std::string& build = {}) {
        auto p = start(log, build);
        EXPECT_TRUE(waitUntil([&] { return fs::exists(socket()) || !p->running(); }, 20))
            << "the first copy never took the socket: " << readFile(dir.path() / log);
        return p;
    }

    TempDir dir;
};

} // namespace

TEST_F(RunningCopies, TheSameProgramAgainReopensTheRunningCopyAndExits) {
    auto first = startListening("first.log");
    ASSERT_TRUE(first->running()) << readFile(dir.path() / "first.log");
    auto second = start("second.log");
    EXPECT_EQ(second->exitStatus(), 0) << readFile(dir.path() / "second.log");
    EXPECT_TRUE(waitUntil([&] {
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
    EXPECT_EQ(first->exitStatus(), 0) << readFile(dir.path() / "first.log");
    EXPECT_NE(readFile(dir.path() / "first.log").find("this copy quits"), std::string::npos);
    EXPECT_TRUE(second->running()) << readFile(dir.path() / "second.log");
    EXPECT_TRUE(other.running());

    // The new build answers on the socket now: a third start of it is a reopen.
    auto third = start("third.log", "build-two");
    EXPECT_EQ(third->exitStatus(), 0);
    EXPECT_TRUE(waitUntil(
        [&] { return readFile(dir.path() / "second.log").find("opened again") != std::string::npos; }));
    EXPECT_TRUE(other.running());

    // Ctrl+C in a terminal quits it through its quit handling too.
    ::kill(second->pid(), SIGINT);
    EXPECT_EQ(second->exitStatus(), 0);
    EXPECT_TRUE(other.running());
}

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

TEST_F(RunningCopies, WithoutAGraphicalSessionItSaysSoAndFails) {
    Process p({SORRELWICK_APP}, {"PATH=/usr/bin:/bin", "HOME=" + dir.path().string()},
              dir.path() / "out.log");
    EXPECT_EQ(p.exitStatus(), 1);
    EXPECT_NE(readFile(dir.path() / "out.log").find("no graphical session"), std::string::npos);
}

TEST_F(RunningCopies, ARunningCopyStoppedForAWhileIsReopenedNotReplaced) {
    auto first = startListening("first.log");
    ASSERT_TRUE(first->running()) << readFile(dir.path() / "first.log");
    ASSERT_EQ(::kill(first->pid(), SIGSTOP), 0);
    auto second = start("second.log");
    // Five seconds without an answer, as on a badly loaded machine.
    EXPECT_EQ(second->exitStatus(5), -1) << "still waiting while the running copy is stopped";
    ASSERT_EQ(::kill(first->pid(), SIGCONT), 0);
    EXPECT_EQ(second->exitStatus(20), 0) << readFile(dir.path() / "second.log");
    EXPECT_TRUE(waitUntil([&] {
        return readFile(dir.path() / "first.log").find("opened again") != std::string::npos;
    })) << readFile(dir.path() / "first.log");
    EXPECT_TRUE(first->running());
    EXPECT_EQ(readFile(dir.path() / "first.log").find("quits"), std::string::npos);
    EXPECT_NE(readFile(dir.path() / "second.log").find("already running"), std::string::npos)
        << readFile(dir.path() / "second.log");
    ::kill(first->pid(), SIGTERM);
    EXPECT_EQ(first->exitStatus(), 0);
}

TEST_F(RunningCopies, ARunningCopyThatNeverAnswersIsLeftAloneAndTheNewStartSaysSo) {
    auto first = startListening("first.log");
    ASSERT_TRUE(first->running());
    ASSERT_EQ(::kill(first->pid(), SIGSTOP), 0);
    auto second = start("second.log");
    EXPECT_EQ(second->exitStatus(40), 1);
    EXPECT_NE(readFile(dir.path() / "second.log").find("not answering"), std::string::npos)
        << readFile(dir.path() / "second.log");
    ::kill(first->pid(), SIGCONT);
    EXPECT_TRUE(first->running());
    ::kill(first->pid(), SIGTERM);
    EXPECT_EQ(first->exitStatus(), 0);
}

/// Live processes of the app whose environment names this test's runtime folder.
int copiesRunningWith(const std::string& entry) {
    int n = 0;
    for (const auto& e : fs::directory_iterator("/proc")) {
        const std::string name = e.path().filename();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        const pid_t pid = std::stoi(name);
        if (SingleCopy::isGone(pid)) continue;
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

TEST_F(RunningCopies, CopiesStartedAtTheSameMomentLeaveExactlyOne) {
    const std::string marker = "XDG_RUNTIME_DIR=" + runtime().string();
    const fs::path settings = dir.path() / "config" / "Sorrelwick" / "settings.json";
    fs::create_directories(settings.parent_path());
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // Every other round starts on a damaged file: only the one running copy sets it aside.
        const bool damaged = round % 2 == 1;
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
                return ended >= 2;
            },
            60));
        int running = 0;
        for (auto& c : copies) {
            if (c->running()) {
                ++running;
                continue;
            }
            EXPECT_EQ(c->exitStatus(1), 0);
        }
        EXPECT_EQ(running, 1);
        EXPECT_EQ(copiesRunningWith(marker), 1);
        if (damaged) {
            int kept = 0;
            for (const auto& e : fs::directory_iterator(settings.parent_path())) {
                if (!e.path().filename().string().starts_with("settings.json.damaged-")) continue;
                ++kept;
                EXPECT_EQ(readFile(e.path()).rfind("{not json", 0), 0u) << "only damaged files are set aside";
                fs::remove(e.path());
            }
            EXPECT_EQ(kept, 1);
        }
        for (auto& c : copies)
            if (c->running()) {
                ::kill(c->pid(), SIGTERM);
                EXPECT_EQ(c->exitStatus(), 0);
            }
        EXPECT_EQ(nlohmann::json::parse(readFile(settings), nullptr, false).is_object(), true)
            << readFile(settings);
    }
}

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
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // The runtime folder wins when there is one.
    EXPECT_EQ(SingleCopy::socketPathFor(QString::fromStdString(tmp.path().string()),
                                        QStringLiteral("/nowhere"), &problem)
                  .toStdString(),
              (tmp.path() / ("sorrelwick-" + uid)).string());

    // Open to others, a link, a file, or someone else's: refused, with the reason.
    const auto refused = [&](const std::function<void()>& prepare, const char* what) {
        SCOPED_TRACE(what);
        fs::remove_all(mine);
        prepare();
        problem.clear();
        EXPECT_TRUE(
            SingleCopy::socketPathFor({}, QString::fromStdString(tmp.path().string()), &problem).isEmpty());
        EXPECT_FALSE(problem.isEmpty());
    };
    refused(
        [&] {
            fs::create_directory(mine), fs::permissions(mine, fs::perms::owner_all | fs::perms::others_all);
        },
        "open to everyone");
    refused(
        [&] {
            fs::create_directory(tmp.path() / "elsewhere"), fs::create_directory_symlink("elsewhere", mine);
        },
        "a link to a folder");
    refused([&] { std::ofstream(mine) << "x"; }, "a file");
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
    ASSERT_TRUE(waitUntil([&] { return readFile(settings).find("gestureMap") != std::string::npos; }));

    // An editor saves several keys, one the program does not know, and a break length it clamps
    // when it takes the edit up (as the window's own change, which writes the file).
    auto edited = nlohmann::json::parse(readFile(settings));
    edited["sensitivity"] = 1.75;
    edited["showHUD"] = false;
    edited["eyeBreakMinutes"] = 0;
    edited["myOwnNote"] = nlohmann::json::array({1, nullptr, 18446744073709551615ull});
    std::ofstream(dir.path() / "edit.tmp") << edited.dump(2);
    fs::rename(dir.path() / "edit.tmp", settings);
    nlohmann::json now;
    EXPECT_TRUE(waitUntil(
        [&] {
            now = nlohmann::json::parse(readFile(settings), nullptr, false);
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
    EXPECT_EQ(readFile(*kept), half);
    now = nlohmann::json::parse(readFile(settings), nullptr, false);
    EXPECT_EQ(now["sensitivity"], 1.75);
    EXPECT_EQ(now["myOwnNote"], edited["myOwnNote"]);

    // SIGTERM right after an edit: the edit and the change it brings (the clamp) are written.
    edited = nlohmann::json::parse(readFile(settings));
    edited["eyeBreakSeconds"] = 3;
    edited["sensitivity"] = 0.5;
    std::ofstream(dir.path() / "edit.tmp") << edited.dump(2);
    fs::rename(dir.path() / "edit.tmp", settings);
    ::kill(app->pid(), SIGTERM);
    EXPECT_EQ(app->exitStatus(), 0);
    EXPECT_EQ(readFile(*kept), half);
    now = nlohmann::json::parse(readFile(settings), nullptr, false);
    EXPECT_EQ(now["sensitivity"], 0.5);
    EXPECT_EQ(now["eyeBreakSeconds"], 5) << readFile(dir.path() / "app.log");
}

TEST_F(RunningCopies, ASettingsLinkToAFifoIsLeftAsItIsAndTheProgramRunsOnDefaults) {
    // Opening the FIFO would block the start for good; moving it would take it from its owner.
    const fs::path settings = dir.path() / "config" / "Sorrelwick" / "settings.json";
    const fs::path pipe = dir.path() / "pipe";
    fs::create_directories(settings.parent_path());
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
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
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_TRUE(fs::is_symlink(settings));
    EXPECT_EQ(std::distance(fs::directory_iterator(settings.parent_path()), fs::directory_iterator()), 1);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 4)
        << "config, run, pipe and the log: nothing set aside";
}

// In-process: listeners that lie about who they are, or answer and then ignore the request.
namespace {

/// Answers every line on `path` with "sorrelwick <pid> ..." and otherwise does nothing, until
/// killed. Runs in a child process (see main) or a thread.
void answerAndStay(const std::string& path, pid_t claimed, const std::atomic<bool>* stop = nullptr) {
    // Listening before the socket appears at `path`: the tests take the file for a ready peer.
    int server = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const std::string staging = path + ".new";
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", staging.c_str());
    ::unlink(staging.c_str());
    if (::bind(server, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(server, 8) != 0 ||
        ::rename(staging.c_str(), path.c_str()) != 0)
        return;
    const std::string line = "sorrelwick " + std::to_string(claimed) + " 0.1.0 stubborn\n";
    while (!stop || !stop->load()) {
        pollfd p{server, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0) continue;
        int client = ::accept4(server, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) continue;
        char buf[256];
        pollfd c{client, POLLIN, 0};
        while (::poll(&c, 1, 3000) > 0 && ::read(client, buf, sizeof buf) > 0)
            if (::write(client, line.data(), line.size()) < 0) break;
        ::close(client);
    }
    ::close(server);
}

std::string selfPath() {
    return fs::read_symlink("/proc/self/exe").string();
}

} // namespace

TEST_F(RunningCopies, AnAnswerNamingAnotherProcessIsNotBelievedAndNothingIsSignalled) {
    const fs::path impostor = dir.path() / "sorrelwick";
    fs::copy_file("/bin/sleep", impostor);
    Process victim({impostor.string(), "60"}, {"PATH=/usr/bin:/bin"}, dir.path() / "victim.log");
    ASSERT_TRUE(waitUntil([&] { return SingleCopy::isOurs(victim.pid()); }))
        << "same user and name: only the socket's word could point at it";

    std::atomic<bool> stop{false};
    std::thread liar([&] { answerAndStay(socket().string(), victim.pid(), &stop); });
    ASSERT_TRUE(waitUntil([&] { return fs::exists(socket()); }));

    SingleCopy copies({"0.1.0", "mine"}, QString::fromStdString(socket().string()));
    EXPECT_FALSE(copies.ask());
    EXPECT_FALSE(copies.closeOtherCopies());
    stop = true;
    liar.join();
    EXPECT_TRUE(victim.running());
    EXPECT_TRUE(copies.isListening());
}

TEST_F(RunningCopies, ACopyThatAnswersButStaysIsStoppedAfterTheWait) {
    // This test program under the app's name: it answers for itself and ignores the request.
    const fs::path stubborn = dir.path() / "bin" / "sorrelwick";
    fs::create_directories(stubborn.parent_path());
    fs::copy_file(selfPath(), stubborn);
    Process copy({stubborn.string(), "--answer-and-stay", socket().string()}, {"PATH=/usr/bin:/bin"},
                 dir.path() / "stubborn.log");
    ASSERT_TRUE(waitUntil([&] { return fs::exists(socket()); }));

    SingleCopy copies({"0.1.0", "mine"}, QString::fromStdString(socket().string()));
    auto peer = copies.ask();
    ASSERT_TRUE(peer);
    EXPECT_EQ(peer->pid, copy.pid());
    EXPECT_EQ(peer->identity.build, QStringLiteral("stubborn"));
    auto closed = copies.closeOtherCopies();
    ASSERT_TRUE(closed);
    EXPECT_EQ(closed->pid, copy.pid());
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
    ASSERT_TRUE(copies.closeOtherCopies());
    EXPECT_TRUE(copy.running());
}

TEST(SingleCopyFacts, OnlyThisUsersLiveSorrelwickProcessesAreOurs) {
    EXPECT_FALSE(SingleCopy::isOurs(::getpid())) << "the test binary is not called sorrelwick";
    EXPECT_FALSE(SingleCopy::isOurs(1));
    EXPECT_TRUE(SingleCopy::isGone(999999999));
    EXPECT_FALSE(SingleCopy::isGone(::getpid()));
}

int printWhatTheToolkitLeaves(int argc, char** argv);

int main(int argc, char** argv) {
    if (argc >= 2 && std::string_view(argv[1]) == "--toolkit-leaves") {
        argv[1] = argv[0];
        return printWhatTheToolkitLeaves(argc - 1, argv + 1);
    }
    if (argc == 3 && std::string_view(argv[1]) == "--answer-and-stay") {
        answerAndStay(argv[2], ::getpid());
        return 0;
    }
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
