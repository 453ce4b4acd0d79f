// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <memory>

class QSocketNotifier;

namespace sorrelwick {

/// Turns SIGTERM and SIGINT into a call on the main thread: the handler only arms the quit
/// deadline and writes a byte to a pipe, which the event loop watches. One instance at a time;
/// once it is gone the signals only arm the deadline.
class QuitSignals {
public:
    explicit QuitSignals(std::function<void()> onSignal);
    ~QuitSignals();
    QuitSignals(const QuitSignals&) = delete;
    QuitSignals& operator=(const QuitSignals&) = delete;

private:
    std::function<void()> onSignal_;
    int fds_[2] = {-1, -1};
    std::unique_ptr<QSocketNotifier> notifier_;
};

} // namespace sorrelwick
