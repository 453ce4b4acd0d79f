// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/desktop/XConnectionLoss.h"

#include <X11/Xlib.h>

#include <array>
#include <atomic>
#include <fcntl.h>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace sorrelwick::XConnectionLoss {

namespace {

std::atomic<bool> lostFlag{false};
// The connections whose loss comes back to their caller; any other would still be ended by Xlib.
std::array<std::atomic<Display*>, 32> watched{};
std::atomic<void (*)()> mainThreadHandler{nullptr};
std::thread::id mainThread;

int* pipeEnds() {
    static int ends[2] = {-1, -1};
    static std::once_flag once;
    std::call_once(once, [] {
        if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) ends[0] = ends[1] = -1;
    });
    return ends;
}

// Both run on the thread that noticed: elsewhere than on the main thread, only an atomic and a
// write to a pipe.
void noticed() {
    markLost();
    if (auto handler = mainThreadHandler.load(); handler && std::this_thread::get_id() == mainThread)
        handler();
}

bool isWatched(Display* display) {
    for (const auto& slot : watched)
        if (slot.load() == display) return true;
    return false;
}

int onIOError(Display* display) {
    noticed();
    // A library's own connection on a thread of its own: Xlib would call exit() there next, with
    // the main thread still running. That thread waits instead, while the main thread ends the
    // program.
    if (!isWatched(display))
        for (;;)
            ::pause();
    return 0;
}

void onIOErrorExit(Display*, void*) {
    noticed();
}

} // namespace

void install(void (*onMainThread)()) {
    pipeEnds();
    mainThread = std::this_thread::get_id();
    mainThreadHandler.store(onMainThread);
    XSetIOErrorHandler(onIOError);
}

void watch(_XDisplay* display) {
    pipeEnds();
    if (!display) return;
    XSetIOErrorExitHandler(display, onIOErrorExit, nullptr);
    for (auto& slot : watched) {
        Display* empty = nullptr;
        if (slot.compare_exchange_strong(empty, display)) break;
    }
}

void unwatch(_XDisplay* display) {
    for (auto& slot : watched) {
        Display* was = display;
        if (display && slot.compare_exchange_strong(was, nullptr)) break;
    }
}

bool lost() {
    return lostFlag.load(std::memory_order_acquire);
}

int notifyDescriptor() {
    return pipeEnds()[0];
}

void markLost() {
    if (lostFlag.exchange(true, std::memory_order_acq_rel)) return;
    if (const int fd = pipeEnds()[1]; fd >= 0) {
        const char byte = 1;
        const ssize_t n = ::write(fd, &byte, 1);
        (void)n;
    }
}

} // namespace sorrelwick::XConnectionLoss
