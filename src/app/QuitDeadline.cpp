// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/QuitDeadline.h"

#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <mutex>
#include <pthread.h>
#include <thread>
#include <unistd.h>

namespace sorrelwick::QuitDeadline {

namespace {

// armed turns true on the first arm(); wakeEnd stays -1 until start() has a pipe; releasePad is
// the touchpad release run before any end.
std::atomic<bool> armed{false};
std::atomic<int> wakeEnd{-1};
std::atomic<void (*)()> releasePad{nullptr};
// Written once before the watch starts; read by it alone.
char overdue[96];

void say(const char* text) {
    [[maybe_unused]] const auto n = ::write(STDERR_FILENO, text, std::strlen(text));
}

// Lets the touchpad go, writes the reason with a raw write, then _exit skips atexit handlers and
// destructors.
[[noreturn]] void end(int status, const char* why) {
    if (auto release = releasePad.load()) release();
    if (why) say(why);
    ::_exit(status);
}

[[noreturn]] void watch(int readEnd, double seconds) {
    char byte;
    // Blocks until arm() or start() writes a byte, retrying on EINTR; the bound is counted from
    // that moment.
    while (::read(readEnd, &byte, 1) < 0 && errno == EINTR) {
    }
    timespec until{};
    ::clock_gettime(CLOCK_MONOTONIC, &until);
    const double whole = std::floor(seconds);
    until.tv_sec += static_cast<time_t>(whole);
    // For example, seconds 2.5 adds 2 s and 500000000 ns; a sum past 999999999 ns carries into a
    // whole second.
    until.tv_nsec += static_cast<long>((seconds - whole) * 1e9);
    if (until.tv_nsec >= 1'000'000'000L) {
        until.tv_sec += 1;
        until.tv_nsec -= 1'000'000'000L;
    }
    // An absolute monotonic deadline keeps the total wait fixed across EINTR restarts.
    while (::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
    }
    end(1, overdue);
}

void wake(int fd) {
    const char byte = 1;
    [[maybe_unused]] const auto n = ::write(fd, &byte, 1);
}

} // namespace

void start(double seconds) {
    static std::once_flag once;
    std::call_once(once, [seconds] {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) return;
        std::snprintf(overdue, sizeof overdue, "Sorrelwick: quitting did not end within %g s: ending now\n",
                      seconds);
        std::thread watcher([readEnd = fds[0], seconds] { watch(readEnd, seconds); });
        ::pthread_setname_np(watcher.native_handle(), "quit deadline");
        watcher.detach();
        wakeEnd.store(fds[1]);
        // An arm() that ran before wakeEnd was stored found no pipe, so start wakes the watch
        // itself.
        if (armed.load()) wake(fds[1]);
    });
}

void setRelease(void (*release)()) {
    releasePad.store(release);
}

void arm() noexcept {
    if (armed.exchange(true)) return;
    if (const int fd = wakeEnd.load(); fd >= 0) wake(fd);
}

void endNow(int status) noexcept {
    end(status, nullptr);
}

} // namespace sorrelwick::QuitDeadline
