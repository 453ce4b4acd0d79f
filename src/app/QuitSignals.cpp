// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/QuitSignals.h"

#include "app/QuitDeadline.h"

#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace sorrelwick {

namespace {

std::atomic<int> writeEnd{-1};

extern "C" void onQuitSignal(int) {
    const int saved = errno;
    // Counted from the signal itself: the main thread may be the one that hangs.
    QuitDeadline::arm();
    const char byte = 1;
    if (const int fd = writeEnd.load(); fd >= 0) {
        const ssize_t n = ::write(fd, &byte, 1);
        (void)n; // a full pipe already holds a wake-up
    }
    errno = saved;
}

} // namespace

QuitSignals::QuitSignals(std::function<void()> onSignal) : onSignal_(std::move(onSignal)) {
    if (::pipe2(fds_, O_CLOEXEC | O_NONBLOCK) != 0) return;
    writeEnd.store(fds_[1]);
    notifier_ = std::make_unique<QSocketNotifier>(fds_[0], QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(), [this] {
        char buf[64];
        while (::read(fds_[0], buf, sizeof buf) > 0) {
        }
        if (onSignal_) onSignal_();
    });
    struct sigaction sa {};
    sa.sa_handler = onQuitSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &sa, nullptr);
    ::sigaction(SIGINT, &sa, nullptr);
}

QuitSignals::~QuitSignals() {
    // The handler stays: a signal while the program ends only keeps the deadline it set, instead
    // of ending the process by that signal half-way through.
    writeEnd.store(-1);
    notifier_.reset();
    for (int fd : fds_)
        if (fd >= 0) ::close(fd);
}

} // namespace sorrelwick
