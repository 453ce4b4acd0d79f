// SPDX-License-Identifier: GPL-3.0-or-later
// Losing the X server on any connection, on any thread, also while a connection is being opened:
// the process is never ended by Xlib and the main thread never waits. Each case runs in a child
// process of its own, as the handlers are process-wide and may end it.

#include "platform/linux/x11/XConnectionLoss.h"

#include "XServerFixture.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <array>
#include <atomic>
#include <csignal>
#include <cstdint>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace sorrelwick;
using namespace sorrelwick::testing;

namespace {

/// An X server that answers each client's connection setup with a valid one-screen reply and then
/// hangs up, so that Xlib loses the connection inside XOpenDisplay, before the caller has it. It
/// listens on the abstract socket Xlib tries first for ":N".
class HangingUpServer {
public:
    HangingUpServer() {
        for (int n = 7301; n < 7400 && number_ < 0; ++n) {
            const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_un addr{};
            addr.sun_family = AF_UNIX;
            const std::string name = "/tmp/.X11-unix/X" + std::to_string(n);
            std::copy(name.begin(), name.end(), addr.sun_path + 1);
            const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
            if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), length) == 0 && ::listen(fd, 8) == 0) {
                listener_ = fd;
                number_ = n;
            } else {
                ::close(fd);
            }
        }
        if (listener_ >= 0) thread_ = std::thread([this] { serve(); });
    }
    ~HangingUpServer() {
        if (listener_ >= 0) ::shutdown(listener_, SHUT_RDWR);
        if (thread_.joinable()) thread_.join();
        if (listener_ >= 0) ::close(listener_);
    }
    bool ready() const { return listener_ >= 0; }
    std::string display() const { return ":" + std::to_string(number_); }

private:
    void serve() {
        for (;;) {
            const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0) return;
            answerSetup(client);
            ::close(client);
        }
    }

    static bool readAll(int fd, std::uint8_t* into, std::size_t size) {
        for (std::size_t done = 0; done < size;) {
            const ssize_t n = ::read(fd, into + done, size - done);
            if (n <= 0) return false;
            done += static_cast<std::size_t>(n);
        }
        return true;
    }

    // The connection setup of the core protocol, little-endian: the client's request (with its
    // authorisation, if any), then a success reply with one 24-bit TrueColor screen.
    static void answerSetup(int fd) {
        std::array<std::uint8_t, 12> request{};
        if (!readAll(fd, request.data(), request.size()) || request[0] != 'l') return;
        const auto pad = [](unsigned n) { return (n + 3) & ~3u; };
        std::vector<std::uint8_t> authorisation(pad(request[6] | request[7] << 8) +
                                                pad(request[8] | request[9] << 8));
        if (!readAll(fd, authorisation.data(), authorisation.size())) return;

        std::vector<std::uint8_t> reply;
        const auto u8 = [&](unsigned v) { reply.push_back(static_cast<std::uint8_t>(v)); };
        const auto u16 = [&](unsigned v) { u8(v & 0xff), u8(v >> 8 & 0xff); };
        const auto u32 = [&](unsigned v) { u16(v & 0xffff), u16(v >> 16); };
        u8(1), u8(0), u16(11), u16(0), u16(0);            // success, protocol 11.0, length filled in below
        u32(0), u32(0x00200000), u32(0x001fffff), u32(0); // release, resource ids, motion buffer
        u16(4), u16(0xffff), u8(1), u8(1);                // vendor length, max request, screens, formats
        u8(0), u8(0), u8(32), u8(32), u8(8), u8(255), u32(0);
        for (char c : {'T', 'e', 's', 't'})
            u8(static_cast<unsigned>(c));
        u8(24), u8(32), u8(32), u8(0), u32(0);               // depth 24 at 32 bits a pixel
        u32(0x25), u32(0x20), u32(0xffffff), u32(0), u32(0); // root, colormap, white, black
        u16(640), u16(480), u16(170), u16(130), u16(1), u16(1), u32(0x21), u8(0), u8(0), u8(24), u8(1);
        u8(24), u8(0), u16(1), u32(0); // one depth with one visual
        u32(0x21), u8(4), u8(8), u16(256), u32(0xff0000), u32(0xff00), u32(0xff), u32(0);
        const auto units = static_cast<unsigned>((reply.size() - 8) / 4);
        reply[6] = static_cast<std::uint8_t>(units & 0xff);
        reply[7] = static_cast<std::uint8_t>(units >> 8);
        [[maybe_unused]] const auto n = ::write(fd, reply.data(), reply.size());
    }

    int listener_ = -1;
    int number_ = -1;
    std::thread thread_;
};

/// What the child's handlers saw, one letter each: n (noticed), M (main thread, must end),
/// m (main thread, handed back), r (an open returned).
int events[2] = {-1, -1};
void tell(char what) {
    [[maybe_unused]] const auto n = ::write(events[1], &what, 1);
}
std::string told() {
    std::string out;
    char c;
    while (::read(events[0], &c, 1) == 1)
        out += c;
    return out;
}

class XConnectionLossTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(::pipe2(events, O_CLOEXEC | O_NONBLOCK), 0); }
    void TearDown() override {
        ::close(events[0]);
        ::close(events[1]);
    }

    /// The program's setting: a write to the closed socket fails instead of ending the process.
    static void likeTheProgram(XConnectionLoss::Handlers handlers) {
        ::signal(SIGPIPE, SIG_IGN);
        ::setenv("XAUTHORITY", "/dev/null", 1);
        XConnectionLoss::install(handlers);
    }
};

void noticed() {
    tell('n');
}

} // namespace

TEST_F(XConnectionLossTest, ALossWhileTheMainThreadOpensAConnectionGoesToTheOwnerWhoMustEndTheProcess) {
    HangingUpServer server;
    ASSERT_TRUE(server.ready());
    const int status = runInChild([&] {
        likeTheProgram({noticed, [](bool mustEnd) {
                            tell(mustEnd ? 'M' : 'm');
                            ::_exit(7);
                        }});
        XOpenDisplay(server.display().c_str());
        tell('r');
        ::_exit(8);
    });
    EXPECT_EQ(status, 7) << "the owner ends the process, never Xlib";
    EXPECT_EQ(told(), "nM");
}

TEST_F(XConnectionLossTest, ALossWhileAnotherThreadOpensAConnectionHoldsThatThreadAndWakesTheMainThread) {
    HangingUpServer server;
    ASSERT_TRUE(server.ready());
    const int status = runInChild([&] {
        likeTheProgram({noticed, [](bool) { tell('M'); }});
        std::thread([display = server.display()] {
            XOpenDisplay(display.c_str());
            tell('r');
        }).detach();
        pollfd wake{XConnectionLoss::notifyDescriptor(), POLLIN, 0};
        ::_exit(::poll(&wake, 1, 20000) == 1 && XConnectionLoss::lost() ? 9 : 10);
    });
    EXPECT_EQ(status, 9) << "the main thread learns of the loss and ends the process";
    EXPECT_EQ(told(), "n") << "the other thread waits: Xlib would otherwise end the process there";
}

TEST_F(XConnectionLossTest, AWatchedConnectionHandsTheLossBackOnEveryThreadAndStillCloses) {
    if (!Spawn::findExecutable("Xvfb")) GTEST_SKIP() << "Xvfb is needed (scripts/deps.sh installs it)";
    const auto xvfb = startBareXvfb();
    ASSERT_TRUE(xvfb) << "Xvfb did not start";
    const std::string display = xvfb->display;
    const pid_t server = xvfb->pid;

    const int status = runInChild([&] {
        likeTheProgram({noticed, [](bool mustEnd) { tell(mustEnd ? 'M' : 'm'); }});
        Display* main = XOpenDisplay(display.c_str());
        Display* other = XOpenDisplay(display.c_str());
        if (!main || !other) ::_exit(20);
        XConnectionLoss::watch(main);
        XConnectionLoss::watch(other);
        ::kill(server, SIGKILL);
        // Until the server is gone every call still works.
        while (!XConnectionLoss::broken(main))
            XSync(main, False);
        if (!XConnectionLoss::lost()) ::_exit(21);
        std::thread([other] {
            XSync(other, False);
            XInternAtom(other, "STILL_THERE", False);
            if (XConnectionLoss::broken(other)) tell('r');
            XCloseDisplay(other);
        }).join();
        XCloseDisplay(main);
    });
    ::waitpid(server, nullptr, 0);
    EXPECT_EQ(status, 0) << "every call came back, closing too";
    EXPECT_EQ(told(), "nmnr") << "the main thread's owner is told and may go on; the other thread goes on";
}
