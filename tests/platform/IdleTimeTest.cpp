// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/fake/FakeIdleTime.h"
#include "platform/linux/bus/MutterIdleTime.h"
#include "platform/linux/input/LinuxIdleTime.h"
#include "platform/linux/x11/XScreenSaverIdleTime.h"

#include "LinuxTestSupport.h"
#include "PrivateBus.h"
#include "TempDir.h"

#include <gtest/gtest.h>
#include <systemd/sd-bus.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

// Last: Xlib's macros (None, Bool) would clash with the test framework's names.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

using namespace sorrelwick;
using sorrelwick::testing::TempDir;
using Clock = std::chrono::steady_clock;

namespace {

// Runs the shell's `command -v` on `program` and treats exit status 0 as found. Any other status
// counts as absent, including a shell that could not run. Output is discarded so the test log
// stays clean.
bool onPath(const char* program) {
    std::string cmd = std::string("command -v ") + program + " >/dev/null 2>&1";
    return std::system(cmd.c_str()) == 0;
}

/// Starts `argv` with its fd 3 on a pipe and reads the first line it writes there (the display
/// number or the bus address), waiting at most 10 s. Kills the process when destroyed.
class ServerProcess {
public:
    // If pipe2 fails, the constructor returns with pid_ still -1 and an empty line, so callers see
    // line().empty() as "did not start". O_CLOEXEC keeps both pipe ends out of the executed
    // program except fd 3, which dup2 makes without close-on-exec.
    explicit ServerProcess(std::vector<std::string> argv) {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL); // gone with the test process, even after a crash
            // The server is told on its command line to write to fd 3, for example Xvfb's
            // `-displayfd 3`. Its stdout and stderr go to /dev/null so its chatter stays out of
            // the test output.
            dup2(fds[1], 3);
            int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            dup2(null, 2);
            std::vector<char*> args;
            for (auto& a : argv)
                args.push_back(a.data());
            args.push_back(nullptr);
            // execvp searches PATH. If it fails, the child leaves with status 127 through _exit,
            // so none of the test process's destructors or stdio buffers run a second time in the
            // copy.
            execvp(args[0], args.data());
            _exit(127);
        }
        // Once the parent's copy of the write end is closed, the pipe reaches end-of-file as soon
        // as the child exits or closes fd 3. Without this, a server that dies early would hold the
        // reader until the deadline.
        close(fds[1]);
        // Bytes are read one at a time so nothing past the first newline is consumed. Each poll
        // waits only for what is left of the 10 s. A poll time-out or error, end-of-file, or the
        // newline ends the loop, and whatever was read so far is kept.
        auto deadline = Clock::now() + std::chrono::seconds(10);
        char c;
        while (Clock::now() < deadline) {
            pollfd p{fds[0], POLLIN, 0};
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
            if (read(fds[0], &c, 1) != 1 || c == '\n') break;
            line_ += c;
        }
        close(fds[0]);
    }
    // SIGTERM asks the server to stop, and waitpid reaps it so no zombie outlives the test. A
    // server that never started has pid_ -1 and is left alone.
    ~ServerProcess() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    // Copies are deleted because two owners would each signal and reap the same pid.
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    const std::string& line() const { return line_; }

private:
    pid_t pid_ = -1;
    std::string line_;
};

} // namespace

// Xvfb picks a free display itself and reports its number through fd 3, and `-nolisten tcp` keeps
// it off the network. The first query only has to succeed and be non-negative, because the server
// has just started.
TEST(XScreenSaverIdleTime, ReadsAnXServersIdleTimeAndSeesInputResetIt) {
    if (!onPath("Xvfb")) GTEST_SKIP() << "Xvfb is not installed (scripts/deps.sh installs it)";
    ServerProcess xvfb({"Xvfb", "-displayfd", "3", "-nolisten", "tcp", "-screen", "0", "320x240x24"});
    ASSERT_FALSE(xvfb.line().empty()) << "Xvfb did not start";
    std::string display = ":" + xvfb.line();

    XScreenSaverIdleTime idle(display);
    auto first = idle.secondsSinceLastInput();
    ASSERT_TRUE(first);
    EXPECT_GE(*first, 0.0);

    // Without input the count rises; a pointer move sets it back.
    auto deadline = Clock::now() + std::chrono::seconds(3);
    // The query is repeated until the idle time has risen by at least 50 ms, for up to 3 s, or
    // until a query returns nothing. This proves the count grows while no input arrives.
    std::optional<double> later = first;
    while (later && *later < *first + 0.05 && Clock::now() < deadline)
        later = idle.secondsSinceLastInput();
    ASSERT_TRUE(later);
    ASSERT_GE(*later, *first + 0.05);

    // A separate client connection injects a pointer motion through XTest. XSync waits until the
    // server has handled it, so the next query already sees the reset counter and no sleep is
    // needed.
    Display* d = XOpenDisplay(display.c_str());
    ASSERT_NE(d, nullptr);
    XTestFakeMotionEvent(d, 0, 10, 10, CurrentTime);
    XSync(d, False);
    XCloseDisplay(d);
    auto after = idle.secondsSinceLastInput();
    ASSERT_TRUE(after);
    EXPECT_LT(*after, *later);
}

TEST(XScreenSaverIdleTime, NoDisplayMeansNoAnswer) {
    // Display numbers from 4000 upward are tried until one has no socket in /tmp/.X11-unix. No
    // local server answers that display, so the connection must fail.
    int n = 4000;
    while (access(("/tmp/.X11-unix/X" + std::to_string(n)).c_str(), F_OK) == 0)
        ++n;
    XScreenSaverIdleTime idle(":" + std::to_string(n));
    // The second call shows that a failed connection keeps giving no answer rather than a value.
    EXPECT_FALSE(idle.secondsSinceLastInput());
    EXPECT_FALSE(idle.secondsSinceLastInput());
}

namespace {

/// A private session bus with a stand-in for GNOME's idle monitor (or one that never answers).
class PrivateBus : public ::testing::Test {
protected:
    // `folder` is declared before `bus`, so it is built first and destroyed last. The bus daemon's
    // files therefore live in it for the whole test.
    TempDir folder;
    sorrelwick::testing::PrivateBus bus{folder};
    std::string address;

    // The test is skipped when dbus-daemon is missing. Otherwise `address` holds the private bus
    // that each test points its connections at.
    void SetUp() override {
        if (!sorrelwick::testing::PrivateBus::installed())
            GTEST_SKIP() << "dbus-daemon is not installed (scripts/deps.sh installs it)";
        ASSERT_TRUE(bus.start()) << "dbus-daemon did not start";
        address = bus.address();
    }

    // stop_ ends the service loop after its current wait of at most 20 ms, and the join waits for
    // that. The silent connection, if any, is closed only after that.
    void TearDown() override {
        stop_ = true;
        if (service_.joinable()) service_.join();
        if (silent_) sd_bus_flush_close_unref(silent_);
    }

    // Opens a client connection to the private bus. If any step fails, the half-made connection is
    // unreferenced and nullptr is returned, so callers test for null only.
    sd_bus* connect() {
        sd_bus* bus = nullptr;
        if (sd_bus_new(&bus) < 0) return nullptr;
        if (sd_bus_set_address(bus, address.c_str()) < 0 || sd_bus_set_bus_client(bus, 1) < 0 ||
            sd_bus_start(bus) < 0) {
            sd_bus_unref(bus);
            return nullptr;
        }
        return bus;
    }

    /// Serves GetIdletime with `ms` on its own thread; returns once the name is owned.
    void serve(std::uint64_t ms) {
        // idleMs_ is written before the thread starts, and starting a thread orders this write
        // before everything the thread does. The handler therefore reads the right value.
        idleMs_ = ms;
        // `ready` is a local captured by reference. The spin at the end of serve keeps it alive
        // until the thread has set it.
        std::atomic<bool> ready = false;
        service_ = std::thread([this, &ready] {
            sd_bus* bus = connect();
            // The handler lambda captures nothing, so it converts to the plain function pointer
            // the vtable needs. `this` arrives as its `self` argument through the userdata given
            // at registration. Each call bumps asked_ before replying with `ms` as a 64-bit
            // unsigned value.
            static const sd_bus_vtable vtable[] = {
                SD_BUS_VTABLE_START(0),
                SD_BUS_METHOD(
                    "GetIdletime", "", "t",
                    [](sd_bus_message* m, void* self, sd_bus_error*) -> int {
                        auto* fixture = static_cast<PrivateBus*>(self);
                        ++fixture->asked_;
                        return sd_bus_reply_method_return(m, "t", fixture->idleMs_);
                    },
                    SD_BUS_VTABLE_UNPRIVILEGED),
                SD_BUS_VTABLE_END};
            // If the connection failed, `ready` is still set so serve returns. Nobody then owns
            // the name, and calls fail as they would with no monitor.
            if (bus) {
                sd_bus_add_object_vtable(bus, nullptr, "/org/gnome/Mutter/IdleMonitor/Core",
                                         "org.gnome.Mutter.IdleMonitor", vtable, this);
                // The object is registered before the name is requested. sd_bus_request_name
                // returns only once the bus has answered, so by the time `ready` is set, callers
                // find the method.
                sd_bus_request_name(bus, "org.gnome.Mutter.IdleMonitor", 0);
            }
            ready = true;
            // While stalled, nothing is read, so incoming calls queue up unanswered. Otherwise
            // every pending message is handled. When none is left, sd_bus_wait sleeps up to 20 000
            // µs, which bounds how late stop_ is noticed.
            while (bus && !stop_) {
                if (stalled_) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                    continue;
                }
                if (sd_bus_process(bus, nullptr) > 0) continue;
                sd_bus_wait(bus, 20000);
            }
            if (bus) sd_bus_flush_close_unref(bus);
        });
        while (!ready)
            std::this_thread::yield();
    }

    /// While stalled the service reads nothing: calls pile up unanswered until it wakes.
    void stall(bool stalled) { stalled_ = stalled; }
    /// How many calls the service has answered.
    int asked() const { return asked_; }

    /// Owns the name and never reads a message, so calls to it go unanswered.
    void hang() {
        // This second connection owns the name but is never processed. The bus delivers calls to
        // it and no reply ever comes, so a caller can only give up on its time-out.
        silent_ = connect();
        ASSERT_NE(silent_, nullptr);
        ASSERT_GE(sd_bus_request_name(silent_, "org.gnome.Mutter.IdleMonitor", 0), 0);
    }

private:
    std::thread service_;
    std::atomic<bool> stop_ = false;
    std::atomic<bool> stalled_ = false;
    std::atomic<int> asked_ = 0;
    // Read by the handler on the service thread. It is set only in serve, before that thread
    // starts.
    std::uint64_t idleMs_ = 0;
    // Owned by the fixture and closed in TearDown after the service thread has been joined.
    sd_bus* silent_ = nullptr;
};

} // namespace

TEST_F(PrivateBus, GnomeIdleMonitorAnswersInSeconds) {
    // The monitor's 12345 ms comes back as 12.345 s. Asking twice checks that a second query gives
    // the same answer.
    serve(12345);
    MutterIdleTime idle(address);
    EXPECT_EQ(idle.secondsSinceLastInput(), 12.345);
    EXPECT_EQ(idle.secondsSinceLastInput(), 12.345);
}

TEST_F(PrivateBus, NoIdleMonitorOnTheBusMeansNoAnswer) {
    // With a minute's time-out, an answer well inside it cannot have waited for the time-out.
    MutterIdleTime idle(address, std::chrono::seconds(60));
    // With no owner of the name, the bus daemon answers the call with an error straight away. That
    // is why the result comes far inside the 60 s time-out.
    auto start = Clock::now();
    EXPECT_FALSE(idle.secondsSinceLastInput());
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(30)) << "an absent service answers at once";
}

TEST_F(PrivateBus, AMonitorThatNeverAnswersIsGivenUpWithinTheTimeout) {
    hang();
    MutterIdleTime idle(address);
    auto start = Clock::now();
    EXPECT_FALSE(idle.secondsSinceLastInput());
    // It waited for the time-out (0.3 s) and then gave up, however slowly the machine runs.
    auto took = Clock::now() - start;
    // A lower bound near 300 ms shows the call waited for the time-out instead of failing early.
    EXPECT_GE(took, std::chrono::milliseconds(250));
    EXPECT_LT(took, std::chrono::seconds(30));
}

TEST_F(PrivateBus, AfterATimeOutTheMonitorIsLeftAloneForAQuietSpellThenAskedAgain) {
    serve(12345);
    // Stalled, the service leaves the first call unanswered until its 300 ms time-out. ManualClock
    // moves only when advanced, so the quiet spell that follows lasts exactly as long as the test
    // says.
    stall(true);
    sorrelwick::testing::ManualClock clock;
    MutterIdleTime idle(address, std::chrono::milliseconds(300), clock.function());
    // None of these ten calls reaches the service. After the first time-out they fall inside the
    // quiet spell, which is why asked() ends at 2.
    for (int call = 0; call < 10; ++call)
        EXPECT_FALSE(idle.secondsSinceLastInput());
    stall(false);
    // Traced: advancing defaultSeconds − 0.1 still lies inside the spell. The next 0.1 reaches
    // defaultSeconds exactly, and the query goes out again and is answered once the service reads
    // again.
    clock.advance(QuietSpell::defaultSeconds - 0.1);
    EXPECT_FALSE(idle.secondsSinceLastInput()) << "still within the quiet spell";
    clock.advance(0.1);
    EXPECT_EQ(idle.secondsSinceLastInput(), 12.345);
    // Once unstalled, the service first drains the queued first call and counts it, then answers
    // the new one. That gives 2.
    EXPECT_EQ(asked(), 2) << "the first call, answered late, and the one after the spell";
}

TEST(MutterIdleTime, NoBusMeansNoAnswer) {
    TempDir folder;
    // The address points at a socket path that was never created, so the connection fails before
    // any call is made.
    MutterIdleTime idle("unix:path=" + (folder.path() / "no-bus").string());
    EXPECT_FALSE(idle.secondsSinceLastInput());
}

TEST(LinuxIdleTime, GivesTheFirstAnswerInOrder) {
    struct Case {
        const char* name;
        std::vector<std::optional<double>> answers;
        std::optional<double> expected;
        std::vector<int> asked;
    };
    // Each case lists the answers of fakes in order, the result expected, and how often each fake
    // was asked. The first answer that is not empty wins and the sources after it are not asked.
    // 0.0 counts as an answer.
    const Case cases[] = {
        {"first answers", {3.0, 7.0}, 3.0, {1, 0}},
        {"first silent, second answers", {std::nullopt, 7.0}, 7.0, {1, 1}},
        {"zero is an answer", {0.0, 7.0}, 0.0, {1, 0}},
        {"none answers", {std::nullopt, std::nullopt}, std::nullopt, {1, 1}},
        {"no sources", {}, std::nullopt, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::unique_ptr<IdleTime>> sources;
        std::vector<FakeIdleTime*> fakes;
        for (auto a : c.answers) {
            auto f = std::make_unique<FakeIdleTime>(a);
            fakes.push_back(f.get());
            sources.push_back(std::move(f));
        }
        // LinuxIdleTime takes ownership of the fakes. The raw pointers in `fakes` stay valid
        // because `idle` outlives them within this iteration.
        LinuxIdleTime idle(std::move(sources));
        EXPECT_EQ(idle.secondsSinceLastInput(), c.expected);
        std::vector<int> asked;
        for (auto* f : fakes)
            asked.push_back(f->asked);
        EXPECT_EQ(asked, c.asked);
    }
}

TEST(LinuxIdleTime, WaylandSessionsAskOnlyGnomesMonitor) {
    using S = LinuxIdleTime::Source;
    struct Case {
        const char* sessionType;
        const char* waylandDisplay;
        std::vector<S> expected;
    };
    // The cases show the rule. Session type "wayland", or an unset or empty session type with a
    // Wayland display set, gives only the gnome source. An explicit "x11" wins over a set Wayland
    // display. Anything else tries x11 first and then gnome.
    const Case cases[] = {
        {nullptr, nullptr, {S::x11, S::gnome}}, {"x11", nullptr, {S::x11, S::gnome}},
        {"tty", nullptr, {S::x11, S::gnome}},   {"wayland", "wayland-0", {S::gnome}},
        {"wayland", nullptr, {S::gnome}},       {nullptr, "wayland-0", {S::gnome}},
        {"", "wayland-0", {S::gnome}},          {"x11", "wayland-0", {S::x11, S::gnome}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LinuxIdleTime::order(c.sessionType, c.waylandDisplay), c.expected)
            << (c.sessionType ? c.sessionType : "(unset)") << " / "
            << (c.waylandDisplay ? c.waylandDisplay : "(unset)");
}

TEST(MutterIdleTime, ABusThatNeverGreetsIsGivenUpWithinTheTimeout) {
    // A socket that takes the connection and then says nothing: the greeting must be bounded too.
    TempDir folder;
    // SilentSocket accepts connections and never writes. A D-Bus client waiting for the connection
    // handshake would stall there unless that wait is bounded too.
    sorrelwick::testing::SilentSocket silent(folder.path() / "bus");
    ASSERT_TRUE(silent.listening());

    sorrelwick::testing::ManualClock clock;
    MutterIdleTime idle(silent.busAddress(), std::chrono::milliseconds(300), clock.function());
    auto start = Clock::now();
    EXPECT_FALSE(idle.secondsSinceLastInput());
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(30)) << "gives up instead of waiting for a greeting";
    // newConnections() reads here as the connections made since it was last read: one for the
    // first query, none during the quiet spell, one after it.
    EXPECT_EQ(silent.newConnections(), 1);

    for (int call = 0; call < 10; ++call)
        EXPECT_FALSE(idle.secondsSinceLastInput());
    EXPECT_EQ(silent.newConnections(), 0) << "the quiet spell asks nobody";
    // Advancing exactly defaultSeconds on the manual clock is enough to end the spell, and the
    // next query connects again.
    clock.advance(QuietSpell::defaultSeconds);
    EXPECT_FALSE(idle.secondsSinceLastInput());
    EXPECT_EQ(silent.newConnections(), 1) << "tried again after the quiet spell";
}
