// SPDX-License-Identifier: GPL-3.0-or-later
// The whole program with a real touchpad: on a private X server, with a sound server, while a
// touchpad made from a recording plays a slide on the right edge and a double tap in the top-right
// corner. Runs inside tests/vm/run-in-vm.sh.

#include "KernelSupport.h"

#include "PulseServer.h"
#include "TempDir.h"
#include "XServerFixture.h"
#include "multitouch/EvemuRecording.h"
#include "multitouch/UinputClone.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sys/ioctl.h>

using namespace sorrelwick;
using namespace sorrelwick::testing;

namespace fs = std::filesystem;

namespace {

const std::string padRecording = std::string(MT_TEST_DATA) + "/right-edge-slide.txt";

/// A tap in the pad's top-right corner (3209 × 2097) at `t`.
void tapAt(std::vector<multitouch::InputEvent>& events, double t) {
    auto frame = [&](double at, std::vector<multitouch::InputEvent> body) {
        for (auto& e : body)
            events.push_back({at, e.type, e.code, e.value});
        events.push_back({at, EV_MSC, MSC_TIMESTAMP, static_cast<int>(at * 1e3) * 1000});
        events.push_back({at, EV_SYN, SYN_REPORT, 0});
    };
    frame(t, {{0, EV_ABS, ABS_MT_TRACKING_ID, 500},
              {0, EV_ABS, ABS_MT_POSITION_X, 3150},
              {0, EV_ABS, ABS_MT_POSITION_Y, 60},
              {0, EV_ABS, ABS_X, 3150},
              {0, EV_ABS, ABS_Y, 60},
              {0, EV_KEY, BTN_TOUCH, 1},
              {0, EV_KEY, BTN_TOOL_FINGER, 1}});
    for (double at = t + 0.008; at < t + 0.06; at += 0.008)
        frame(at, {});
    frame(t + 0.06,
          {{0, EV_ABS, ABS_MT_TRACKING_ID, -1}, {0, EV_KEY, BTN_TOUCH, 0}, {0, EV_KEY, BTN_TOOL_FINGER, 0}});
}

/// A finger that lands on the pad's right edge at `t` and slides up, still on the pad at the end.
std::vector<multitouch::InputEvent> slideUpAndHold(double t) {
    std::vector<multitouch::InputEvent> events;
    auto frame = [&](double at, std::vector<multitouch::InputEvent> body) {
        for (auto& e : body)
            events.push_back({at, e.type, e.code, e.value});
        events.push_back({at, EV_MSC, MSC_TIMESTAMP, static_cast<int>(at * 1e3) * 1000});
        events.push_back({at, EV_SYN, SYN_REPORT, 0});
    };
    frame(t, {{0, EV_ABS, ABS_MT_TRACKING_ID, 600},
              {0, EV_ABS, ABS_MT_POSITION_X, 3150},
              {0, EV_ABS, ABS_MT_POSITION_Y, 1600},
              {0, EV_ABS, ABS_X, 3150},
              {0, EV_ABS, ABS_Y, 1600},
              {0, EV_KEY, BTN_TOUCH, 1},
              {0, EV_KEY, BTN_TOOL_FINGER, 1}});
    for (int i = 1; i <= 20; ++i)
        frame(t + 0.012 * i,
              {{0, EV_ABS, ABS_MT_POSITION_Y, 1600 - 30 * i}, {0, EV_ABS, ABS_Y, 1600 - 30 * i}});
    return events;
}

class AppWithAPad : public XServerTest {};

TEST_F(AppWithAPad, ASlideRaisesTheVolumeInSixteenthsWithoutMovingThePointerAndACornerDoubleTapMutes) {
    const std::string missing = kernel::missingKernelDevices();
    ASSERT_TRUE(missing.empty()) << missing;
    ASSERT_TRUE(PulseServer::installed()) << "pulseaudio is needed (scripts/deps.sh installs it)";
    TempDir soundDir;
    PulseServer sound(soundDir);
    ASSERT_TRUE(sound.start()) << sound.problem();
    const double before = 0.25;
    ASSERT_TRUE(sound.setSinkChannels("testsink", {before, before}));

    kernel::EvemuPad pad(padRecording);
    ASSERT_TRUE(pad.ready()) << "evemu-device made no pad";

    const fs::path run = home.path() / "run", config = home.path() / "xdg";
    fs::create_directories(run);
    fs::permissions(run, fs::perms::owner_all);
    fs::create_directories(config / "Sorrelwick");
    std::ofstream(config / "Sorrelwick" / "settings.json") << "{\"hasOnboarded\": true}\n";

    const fs::path log = home.path() / "app.log";
    pid_t pid = startChild({SORRELWICK_APP},
                           {"DISPLAY=" + displayName, "HOME=" + home.path().string(),
                            "XDG_RUNTIME_DIR=" + run.string(), "XDG_CONFIG_HOME=" + config.string(),
                            "PATH=/usr/bin:/bin", "PULSE_SERVER=" + sound.address(),
                            "PULSE_COOKIE=" + (soundDir.path() / "cookie").string()},
                           log.string());
    ASSERT_GT(pid, 0);
    struct Reap {
        pid_t pid;
        ~Reap() {
            if (pid > 0) stopChild(pid);
        }
    } reap{pid};

    // The app holds the pad back from the desktop through its clone once it is up.
    const std::string suffix(multitouch::UinputClone::suffix);
    std::string clone;
    ASSERT_TRUE(kernel::waitFor([&] { return !(clone = kernel::nodeNamed(suffix, true)).empty(); }, 120))
        << "no clone of the pad\n"
        << kernel::slurp(log);
    kernel::Child desktop({"stdbuf", "-oL", "libinput", "debug-events", "--device", clone});
    ASSERT_TRUE(desktop.waitForOutput("DEVICE_ADDED", 30)) << desktop.read();
    // libinput takes a touch kept on the pad's edge for a palm: the clone itself shows whether the
    // finger was held back.
    kernel::NodeReader cloneReader(clone);
    ASSERT_TRUE(cloneReader.open());

    auto slide = multitouch::EvemuRecording::load(padRecording);
    ASSERT_TRUE(std::holds_alternative<multitouch::EvemuRecording>(slide));
    auto events = std::get<multitouch::EvemuRecording>(slide).events;
    pad.play(events);

    // Every level the sink goes through on the way up is a step of 1/16.
    std::vector<double> levels;
    double level = before;
    EXPECT_TRUE(kernel::waitFor(
        [&] {
            if (auto sink = sound.sink("testsink"); sink && !sink->channels.empty()) {
                level = sink->channels[0];
                if (levels.empty() || levels.back() != level) levels.push_back(level);
            }
            return level >= 0.75;
        },
        30))
        << "volume " << level << "\n"
        << kernel::slurp(log);
    // The slide's end: the volume settles.
    double settled = -1;
    EXPECT_TRUE(kernel::waitFor(
        [&] {
            auto sink = sound.sink("testsink");
            if (!sink || sink->channels.empty()) return false;
            const bool same = std::abs(sink->channels[0] - settled) < 1e-9;
            settled = sink->channels[0];
            if (levels.back() != settled) levels.push_back(settled);
            return same;
        },
        30));
    for (double l : levels)
        EXPECT_NEAR(std::remainder(l, 1.0 / 16), 0.0, 2.0 / 65536) << l;
    EXPECT_LE(settled, 1.0);
    EXPECT_GE(settled, 0.75);
    desktop.read();
    cloneReader.poll();
    int fingers = 0;
    for (const auto& frame : cloneReader.frames)
        for (const auto& e : frame)
            fingers += e.type == EV_ABS && e.code == ABS_MT_TRACKING_ID && e.value >= 0;
    EXPECT_EQ(fingers, 0) << "the slide's finger reached the clone";
    EXPECT_EQ(desktop.output.find("POINTER_"), std::string::npos)
        << "the desktop's pointer moved during the slide:\n"
        << desktop.output;

    std::vector<multitouch::InputEvent> taps;
    tapAt(taps, 1.0);
    tapAt(taps, 1.2);
    pad.play(taps);
    EXPECT_TRUE(kernel::waitFor(
        [&] {
            auto sink = sound.sink("testsink");
            return sink && sink->muted;
        },
        30))
        << "the corner double tap mutes the sound\n"
        << kernel::slurp(log);

    ::kill(pid, SIGTERM);
    int status = 0;
    ASSERT_TRUE(kernel::waitFor([&] { return ::waitpid(pid, &status, WNOHANG) == pid; }, 30));
    reap.pid = -1;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << "\n" << kernel::slurp(log);
    EXPECT_TRUE(kernel::nodeNamed(suffix, true).empty()) << "the clone is gone";
    const int fd = ::open(pad.node().c_str(), O_RDONLY | O_CLOEXEC);
    EXPECT_EQ(::ioctl(fd, EVIOCGRAB, 1), 0) << "the pad is let go: " << std::strerror(errno);
    ::close(fd);
}

} // namespace

// Logout: the program is asked to quit and the X server ends within 50 ms, in either order, while
// a finger slides on the pad. The program ends by itself, its clone is gone and another program
// can grab the pad at once.
TEST(AppAtLogout, EndsByItselfAndLetsAnotherProgramGrabThePadRightAfter) {
    const std::string missing = kernel::missingKernelDevices();
    ASSERT_TRUE(missing.empty()) << missing;
    kernel::EvemuPad pad(padRecording);
    ASSERT_TRUE(pad.ready()) << "evemu-device made no pad";
    TempDir home;
    const fs::path run = home.path() / "run", config = home.path() / "xdg";
    fs::create_directories(run);
    fs::permissions(run, fs::perms::owner_all);
    fs::create_directories(config / "Sorrelwick");
    const std::string suffix(multitouch::UinputClone::suffix);

    struct Order {
        bool programFirst;
        int serverSignal;
    };
    // Each start takes a while under an emulated processor: one round for each order here, every
    // combination on the host (XServerLoss/Logout).
    for (const Order order : {Order{true, SIGTERM}, Order{false, SIGKILL}}) {
        SCOPED_TRACE(std::string(order.programFirst ? "quit, then the server " : "the server, then quit ") +
                     (order.serverSignal == SIGKILL ? "killed" : "terminated"));
        std::ofstream(config / "Sorrelwick" / "settings.json", std::ios::trunc)
            << "{\"hasOnboarded\": true}\n";
        auto server = startBareXvfb();
        ASSERT_TRUE(server) << "Xvfb did not start";
        const fs::path log = home.path() / "app.log";
        const pid_t pid = startChild({SORRELWICK_APP},
                                     {"DISPLAY=" + server->display, "HOME=" + home.path().string(),
                                      "XDG_RUNTIME_DIR=" + run.string(), "XDG_CONFIG_HOME=" + config.string(),
                                      "PATH=/usr/bin:/bin"},
                                     log.string());
        ASSERT_GT(pid, 0);
        struct Reap {
            pid_t pid;
            ~Reap() {
                if (pid > 0) stopChild(pid);
            }
        } reap{pid};
        ASSERT_TRUE(kernel::waitFor([&] { return !kernel::nodeNamed(suffix, true).empty(); }, 120))
            << "no clone of the pad\n"
            << kernel::slurp(log);
        pad.play(slideUpAndHold(0));

        if (order.programFirst) {
            ::kill(pid, SIGTERM);
            ::usleep(30'000);
            ::kill(server->pid, order.serverSignal);
        } else {
            ::kill(server->pid, order.serverSignal);
            ::usleep(30'000);
            ::kill(pid, SIGTERM);
        }
        ::waitpid(server->pid, nullptr, 0);
        int status = 0;
        ASSERT_TRUE(kernel::waitFor([&] { return ::waitpid(pid, &status, WNOHANG) == pid; }, 60))
            << "the program did not end by itself\n"
            << kernel::slurp(log);
        reap.pid = -1;
        const std::string said = kernel::slurp(log);
        EXPECT_TRUE(WIFEXITED(status)) << status << "\n" << said;
        EXPECT_EQ(said.find("did not end within"), std::string::npos) << said;
        const int fd = ::open(pad.node().c_str(), O_RDONLY | O_CLOEXEC);
        EXPECT_EQ(::ioctl(fd, EVIOCGRAB, 1), 0) << "the pad is let go: " << std::strerror(errno);
        ::ioctl(fd, EVIOCGRAB, 0);
        ::close(fd);
        EXPECT_TRUE(kernel::nodeNamed(suffix, true).empty()) << "the clone is gone";
        // The finger leaves the pad, so that the next round's lands afresh.
        pad.write({{0, EV_ABS, ABS_MT_TRACKING_ID, -1},
                   {0, EV_KEY, BTN_TOUCH, 0},
                   {0, EV_KEY, BTN_TOOL_FINGER, 0},
                   {0, EV_SYN, SYN_REPORT, 0}});
    }
}
