// SPDX-License-Identifier: GPL-3.0-or-later
// A crash while the toolkit connects counts as the display's loss only when the X server has hung
// up on a connection of the process; any other stays a crash. In child processes.

#include "app/DisplayLossCrashGuard.h"
#include "ChildProcess.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace sorrelwick;
using namespace sorrelwick::testing;

namespace {

/// A connection to a pretend X server's socket ("/tmp/.X11-unix/X<n>" as an abstract name) and the
/// server's end of it, which the test may close.
struct XConnection {
    int client = -1;
    int server = -1;

    XConnection() {
        const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        for (int n = 7401; n < 7500; ++n) {
            sockaddr_un addr{};
            addr.sun_family = AF_UNIX;
            const std::string name = "/tmp/.X11-unix/X" + std::to_string(n);
            name.copy(addr.sun_path + 1, name.size());
            const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
            if (::bind(listener, reinterpret_cast<sockaddr*>(&addr), length) != 0) continue;
            ::listen(listener, 1);
            client = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            if (::connect(client, reinterpret_cast<sockaddr*>(&addr), length) == 0)
                server = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
            break;
        }
        ::close(listener);
    }
};

std::string errorsOf(const std::string& path) {
    std::stringstream text;
    text << std::ifstream(path).rdbuf();
    return text.str();
}

} // namespace

TEST(DisplayLossCrashGuard, AConnectionTheServerHungUpOnIsTold) {
    XConnection x;
    ASSERT_GE(x.server, 0);
    EXPECT_FALSE(DisplayLossCrashGuard::displayConnectionClosed());
    ::close(x.server);
    EXPECT_TRUE(DisplayLossCrashGuard::displayConnectionClosed());
    ::close(x.client);
    EXPECT_FALSE(DisplayLossCrashGuard::displayConnectionClosed());
}

TEST(DisplayLossCrashGuard, ACrashAfterTheServerHungUpEndsAsALostDisplay) {
    const std::string errors = ::testing::TempDir() + "/crash-guard-errors.txt";
    const int status = runInChild([&] {
        ::dup2(::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600), STDERR_FILENO);
        XConnection x;
        DisplayLossCrashGuard guard;
        // The server ends as the toolkit reads its replies, and the toolkit trips over a missing one.
        ::close(x.server);
        ::raise(SIGSEGV);
        ::_exit(2);
    });
    EXPECT_EQ(status, 1);
    EXPECT_EQ(errorsOf(errors), "Sorrelwick: the display server went away: quitting\n");
}

TEST(DisplayLossCrashGuard, AnyOtherCrashStaysACrash) {
    // No connection to a server at all: the fault is the program's own.
    EXPECT_EQ(runInChild([] {
                  ::prctl(PR_SET_DUMPABLE, 0); // no core file for a crash on purpose
                  DisplayLossCrashGuard guard;
                  ::raise(SIGSEGV);
                  ::raise(SIGSEGV); // what a real fault does on return from the handler
                  ::_exit(2);
              }),
              128 + SIGSEGV);
    // Once the toolkit is up, crashes are no longer looked at.
    EXPECT_EQ(runInChild([] {
                  ::prctl(PR_SET_DUMPABLE, 0);
                  XConnection x;
                  { DisplayLossCrashGuard guard; }
                  ::close(x.server);
                  ::raise(SIGSEGV);
                  ::_exit(2);
              }),
              128 + SIGSEGV);
}
