// SPDX-License-Identifier: GPL-3.0-or-later
// What a touch frame pays to learn the held modifiers: the value the X server's raw key events keep
// (one load), against asking the X server for the pointer's mask (a round trip, the old way where
// no keyboard can be read). A private Xvfb is started for it.

#include "platform/linux/input/LinuxModifierFlags.h"
#include "platform/linux/x11/X11RawKeys.h"
// Counts every allocation, for what a read costs the allocator on the touch thread.
#include "CountingAllocator.h"

#include <X11/Xlib.h>
#include <benchmark/benchmark.h>

#include <csignal>
#include <cstdio>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

using namespace sorrelwick;

namespace {

/// Xvfb on a display it picks itself, for the life of the program.
class PrivateX {
public:
    PrivateX() {
        int fds[2];
        if (pipe(fds) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            // A number of its own: a low one may be another user's server in the shared socket space.
            const std::string display = ":" + std::to_string(600 + getpid() % 300);
            execlp("Xvfb", "Xvfb", display.c_str(), "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen",
                   "0", "640x480x24", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        char buf[32] = {};
        std::string number;
        ssize_t n;
        while (number.find('\n') == std::string::npos && (n = read(fds[0], buf, sizeof buf)) > 0)
            number.append(buf, static_cast<std::size_t>(n));
        close(fds[0]);
        if (number.find('\n') == std::string::npos) return;
        name_ = ":" + number.substr(0, number.find('\n'));
        // Ready once it takes a connection, which stays open: a server whose last client leaves
        // resets, and refuses connections meanwhile.
        for (int i = 0; i < 1000; ++i) {
            if ((keep_ = XOpenDisplay(name_.c_str()))) return;
            usleep(10000);
        }
        name_.clear();
    }
    ~PrivateX() {
        if (keep_) XCloseDisplay(keep_);
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    const std::string& name() const { return name_; }

private:
    pid_t pid_ = -1;
    std::string name_;
    Display* keep_ = nullptr;
};

PrivateX& server() {
    static PrivateX x;
    return x;
}

template <class Read>
void measure(benchmark::State& state, Read read) {
    long counted = 0;
    for (auto _ : state) {
        const long before = allocations.load();
        benchmark::DoNotOptimize(read());
        counted += allocations.load() - before;
    }
    state.counters["allocs/read"] = static_cast<double>(counted) / static_cast<double>(state.iterations());
}

void BM_ModifierReadFromRawKeyEvents(benchmark::State& state) {
    if (server().name().empty()) return state.SkipWithError("no Xvfb");
    X11RawKeys keys(server().name());
    if (!keys.start()) return state.SkipWithError("no XInput 2");
    measure(state, [&] { return keys.flags(); });
}
BENCHMARK(BM_ModifierReadFromRawKeyEvents);

// What the touch thread calls: raw key events where no keyboard can be read (as on this machine
// when /dev/input is closed to the user), the keyboards' key state where some can.
void BM_ModifierReadPerFrame(benchmark::State& state) {
    if (server().name().empty()) return state.SkipWithError("no Xvfb");
    LinuxModifierFlags flags(server().name());
    state.SetLabel(flags.readsKeyboards() ? "keyboards or pointer mask" : "raw key events");
    measure(state, [&] { return flags.flagsState(); });
}
BENCHMARK(BM_ModifierReadPerFrame);

void BM_ModifierReadByRoundTrip(benchmark::State& state) {
    if (server().name().empty()) return state.SkipWithError("no Xvfb");
    X11PointerMask mask(server().name());
    mask.mask();
    measure(state, [&] { return mask.mask().value_or(0); });
}
BENCHMARK(BM_ModifierReadByRoundTrip);

} // namespace
