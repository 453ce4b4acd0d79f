// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/SleepWake.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

namespace sorrelwick {

class Scheduler;

/// Sleep and wake from logind's PrepareForSleep signal (true before sleeping, false after waking),
/// heard on a thread of its own with its own bus connection and handed to the main queue. The
/// thread sleeps in the kernel until bus traffic or the stop request (an eventfd) comes, so an idle
/// machine never wakes it. The connection is made again after it breaks, after a delay that doubles
/// up to `longestReconnectDelay` while the bus stays away. Without logind nothing is ever reported.
class LogindSleepWake final : public SleepWake {
public:
    /// `address` empty: the system bus ($DBUS_SYSTEM_BUS_ADDRESS, else the standard socket).
    explicit LogindSleepWake(Scheduler& scheduler, std::string address = {});
    ~LogindSleepWake() override;
    LogindSleepWake(const LogindSleepWake&) = delete;
    LogindSleepWake& operator=(const LogindSleepWake&) = delete;

    /// Starts listening on the first call.
    void observe(Handler willSleep, Handler didWake) override;

    /// True while the signal's match is in place (tests wait for it before emitting).
    bool isListening() const { return listening_.load(); }

    /// Seconds before the first new attempt to reach the bus, and the longest wait between two.
    static constexpr double reconnectDelay = 2.0;
    static constexpr double longestReconnectDelay = 300.0;

private:
    void run();
    void deliver(bool goingToSleep);
    /// Blocks until `fd` is ready for `events`, the stop request, or `timeoutUsec` (UINT64_MAX:
    /// none); false when stopping or the wait failed.
    bool wait(int fd, short events, std::uint64_t timeoutUsec);
    friend struct SleepSignal;

    Scheduler& scheduler_;
    std::string address_;
    std::mutex mutex_;
    int stopFd_ = -1; // eventfd: written once to stop the thread
    Handler willSleep_;
    Handler didWake_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> listening_{false};
};

} // namespace sorrelwick
