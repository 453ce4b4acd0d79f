#pragma once

#include "platform/SleepWake.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace sorrelwick {

class Scheduler;

/// Sleep and wake from logind's PrepareForSleep signal (true before sleeping, false after waking),
/// heard on a thread of its own with its own bus connection and handed to the main queue. The
/// connection is made again after it breaks. Without logind nothing is ever reported.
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

    /// Seconds between attempts to reach the bus.
    static constexpr double reconnectDelay = 2.0;

private:
    void run();
    void deliver(bool goingToSleep);
    friend struct SleepSignal;

    Scheduler& scheduler_;
    std::string address_;
    std::mutex mutex_;
    std::condition_variable stopped_;
    Handler willSleep_;
    Handler didWake_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> listening_{false};
};

} // namespace sorrelwick
