// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/bus/LogindSleepWake.h"

#include "core/Scheduler.h"
#include "platform/linux/bus/SdBusConnect.h"

#include <systemd/sd-bus.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <ctime>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace sorrelwick {

namespace {

// Serves both as the deadline for the connection's greeting and as its method call time-out (see
// SdBusConnect::open); the wait for signals itself has no limit.
constexpr auto callTimeout = std::chrono::milliseconds(500);

// Microseconds on CLOCK_MONOTONIC, the clock in which sd_bus_get_timeout gives its absolute
// deadline, so the two can be subtracted in run().
std::uint64_t monotonicUsec() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    // Example: 3 s and 250000 ns give 3000000 + 250 = 3000250 µs.
    return static_cast<std::uint64_t>(now.tv_sec) * 1000000u +
           static_cast<std::uint64_t>(now.tv_nsec) / 1000u;
}

} // namespace

LogindSleepWake::LogindSleepWake(Scheduler& scheduler, std::string address)
    : scheduler_(scheduler), address_(std::move(address)) {
    // An empty address takes $DBUS_SYSTEM_BUS_ADDRESS when it is set and non-empty, else the
    // standard system bus socket.
    if (address_.empty()) {
        const char* env = std::getenv("DBUS_SYSTEM_BUS_ADDRESS");
        address_ = env && *env ? env : "unix:path=/run/dbus/system_bus_socket";
    }
    // The eventfd is polled beside the bus descriptor as the stop request; if it cannot be made,
    // stopFd_ stays negative and observe() never starts the thread.
    stopFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
}

LogindSleepWake::~LogindSleepWake() {
    // stop_ is set first so the thread leaves its loops even between two polls; the eventfd write
    // wakes a poll that is already blocked.
    stop_ = true;
    if (stopFd_ >= 0) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto written = ::write(stopFd_, &one, sizeof one);
    }
    // The thread is joined before the eventfd is closed, so it never polls a closed descriptor.
    if (thread_.joinable()) thread_.join();
    if (stopFd_ >= 0) ::close(stopFd_);
}

// Later calls only replace the handlers; the thread is started on the first call that finds a
// working eventfd. The lock keeps deliver() from reading a half-replaced pair.
void LogindSleepWake::observe(Handler willSleep, Handler didWake) {
    std::lock_guard guard(mutex_);
    willSleep_ = std::move(willSleep);
    didWake_ = std::move(didWake);
    if (!thread_.joinable() && stopFd_ >= 0) thread_ = std::thread([this] { run(); });
}

struct SleepSignal {
    static int handle(sd_bus_message* message, void* self, sd_bus_error*) {
        int goingToSleep = 0;
        // A signal whose boolean cannot be read is dropped.
        if (sd_bus_message_read(message, "b", &goingToSleep) >= 0)
            static_cast<LogindSleepWake*>(self)->deliver(goingToSleep != 0);
        return 0;
    }
};

void LogindSleepWake::deliver(bool goingToSleep) {
    Handler handler;
    {
        std::lock_guard guard(mutex_);
        // The handler is copied under the lock and then run on the scheduler's queue, outside the
        // lock and off the listener thread.
        handler = goingToSleep ? willSleep_ : didWake_;
    }
    if (handler) scheduler_.async(std::move(handler));
}

bool LogindSleepWake::wait(int fd, short events, std::uint64_t timeoutUsec) {
    pollfd fds[2] = {{stopFd_, POLLIN, 0}, {fd, events, 0}};
    // -1 makes poll wait with no limit.
    int timeoutMs = -1;
    if (timeoutUsec != UINT64_MAX)
        timeoutMs = static_cast<int>(std::min<std::uint64_t>((timeoutUsec + 999) / 1000, 24u * 3600 * 1000));
    // A negative fd (the pause before reconnecting) polls only the stop eventfd.
    const int r = ::poll(fds, fd >= 0 ? 2 : 1, timeoutMs);
    if (stop_ || (fds[0].revents & POLLIN)) return false;
    // EINTR counts as success, so a signal only causes one more pass; any other poll error makes
    // run() drop the connection and reconnect.
    return r >= 0 || errno == EINTR;
}

void LogindSleepWake::run() {
    // delay goes back to the shortest value each time the match is in place, so only failures in a
    // row stretch it.
    double delay = reconnectDelay;
    while (!stop_) {
        sd_bus* bus = SdBusConnect::open(address_, callTimeout);
        sd_bus_slot* slot = nullptr;
        if (bus && sd_bus_match_signal(bus, &slot, "org.freedesktop.login1", "/org/freedesktop/login1",
                                       "org.freedesktop.login1.Manager", "PrepareForSleep",
                                       &SleepSignal::handle, this) >= 0) {
            listening_ = true;
            delay = reconnectDelay;
            while (!stop_) {
                // A positive result means work was done and more may be queued, so it is processed
                // again without waiting; zero means idle.
                int r = sd_bus_process(bus, nullptr);
                if (r < 0) break;
                if (r > 0) continue;
                const int fd = sd_bus_get_fd(bus);
                const int events = sd_bus_get_events(bus);
                if (fd < 0 || events < 0) break;
                // No time-out unless the bus has one pending (a call in flight).
                std::uint64_t until = UINT64_MAX;
                std::uint64_t timeout = UINT64_MAX;
                if (sd_bus_get_timeout(bus, &until) > 0 && until != UINT64_MAX) {
                    const std::uint64_t now = monotonicUsec();
                    timeout = until > now ? until - now : 0;
                }
                if (!wait(fd, static_cast<short>(events), timeout)) break;
            }
            listening_ = false;
        }
        if (slot) sd_bus_slot_unref(slot);
        // Both are released on every pass, whether the match failed or the connection broke.
        if (bus) sd_bus_flush_close_unref(bus);
        if (stop_) break;

        // The bus is away: try again later, less often the longer it stays away.
        wait(-1, 0, static_cast<std::uint64_t>(delay * 1e6));
        delay = std::min(delay * 2, longestReconnectDelay);
    }
}

} // namespace sorrelwick
