// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/x11/XConnectionLoss.h"

#include <atomic>
#include <fcntl.h>
#include <mutex>
#include <unistd.h>

#include <X11/Xlib.h>
// The display's own record says whether its loss comes back (its exit handler is ours) and
// whether it broke: no list of our own can miss a connection or outlive it.
#include <X11/Xlibint.h>
#undef min
#undef max

namespace sorrelwick::XConnectionLoss {

namespace {

std::atomic<bool> lostFlag{false};
std::atomic<void (*)()> noticedHandler{nullptr};
std::atomic<void (*)(bool)> mainThreadHandler{nullptr};

int* pipeEnds() {
    static int ends[2] = {-1, -1};
    static std::once_flag once;
    std::call_once(once, [] {
        if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) ends[0] = ends[1] = -1;
    });
    return ends;
}

bool onMainThread() {
    return ::gettid() == ::getpid();
}

void onIOErrorExit(Display*, void*) {}

bool handsLossBack(Display* display) {
    return display && display->exit_handler == onIOErrorExit;
}

int onIOError(Display* display) {
    if (auto noticed = noticedHandler.load()) noticed();
    markLost();
    const bool mustEnd = !handsLossBack(display);
    if (onMainThread()) {
        if (auto handler = mainThreadHandler.load()) handler(mustEnd);
        return 0;
    }
    // Another thread, in a call Xlib would end the process after (exit() there, with the main
    // thread still running): it waits instead, while the main thread ends the program.
    if (mustEnd)
        for (;;)
            ::pause();
    return 0;
}

} // namespace

void install(Handlers handlers) {
    pipeEnds();
    noticedHandler.store(handlers.noticed);
    mainThreadHandler.store(handlers.onMainThread);
    XSetIOErrorHandler(onIOError);
}

void watch(_XDisplay* display) {
    pipeEnds();
    if (display) XSetIOErrorExitHandler(display, onIOErrorExit, nullptr);
}

bool broken(_XDisplay* display) {
    return display && (display->flags & XlibDisplayIOError) != 0;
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
