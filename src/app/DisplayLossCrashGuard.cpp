// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/DisplayLossCrashGuard.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace sorrelwick {

namespace {

constexpr std::array<int, 2> crashSignals = {SIGSEGV, SIGBUS};
std::array<struct sigaction, crashSignals.size()> previous{};

// A local X server listens on "/tmp/.X11-unix/X<n>", as a file or an abstract name.
bool namesAnXServer(const sockaddr_un& peer, socklen_t length) {
    static constexpr char folder[] = "/.X11-unix/X";
    const auto size = static_cast<std::size_t>(length) - offsetof(sockaddr_un, sun_path);
    for (std::size_t i = 0; i + sizeof folder - 1 <= size && i < sizeof peer.sun_path; ++i)
        if (std::memcmp(peer.sun_path + i, folder, sizeof folder - 1) == 0) return true;
    return false;
}

constexpr short hungUp = POLLRDHUP | POLLHUP | POLLERR;

// Whether the peer has hung up, also with replies still unread before its end.
bool atEnd(int fd) {
    pollfd p{fd, POLLRDHUP, 0};
    return ::poll(&p, 1, 0) > 0 && (p.revents & hungUp) != 0;
}

extern "C" void onCrash(int signal) {
    if (DisplayLossCrashGuard::displayConnectionClosed(1000)) {
        static constexpr char line[] = "Sorrelwick: the display server went away: quitting\n";
        [[maybe_unused]] const auto n = ::write(STDERR_FILENO, line, sizeof line - 1);
        ::_exit(1);
    }
    // Not ours to judge: the fault happens again on return, as it would have without us.
    for (std::size_t i = 0; i < crashSignals.size(); ++i)
        if (crashSignals[i] == signal) ::sigaction(signal, &previous[i], nullptr);
}

} // namespace

DisplayLossCrashGuard::DisplayLossCrashGuard() {
    struct sigaction sa {};
    sa.sa_handler = onCrash;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESETHAND;
    for (std::size_t i = 0; i < crashSignals.size(); ++i)
        ::sigaction(crashSignals[i], &sa, &previous[i]);
}

DisplayLossCrashGuard::~DisplayLossCrashGuard() {
    for (std::size_t i = 0; i < crashSignals.size(); ++i)
        ::sigaction(crashSignals[i], &previous[i], nullptr);
}

bool DisplayLossCrashGuard::displayConnectionClosed(int waitMs) {
    const int saved = errno;
    std::array<pollfd, 8> open{};
    std::size_t count = 0;
    bool closed = false;
    // The toolkit's connection is among the first descriptors the process opens.
    for (int fd = 3; fd < 1024 && !closed; ++fd) {
        sockaddr_un peer{};
        socklen_t length = sizeof peer;
        if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) != 0 ||
            peer.sun_family != AF_UNIX || !namesAnXServer(peer, length))
            continue;
        closed = atEnd(fd);
        if (count < open.size()) open[count++] = {fd, POLLRDHUP, 0};
    }
    // A server that is ending may answer with errors a moment before it hangs up.
    if (!closed && count > 0 && waitMs > 0 && ::poll(open.data(), count, waitMs) > 0)
        for (std::size_t i = 0; i < count && !closed; ++i)
            closed = atEnd(open[i].fd);
    errno = saved;
    return closed;
}

} // namespace sorrelwick
