#include "platform/linux/bus/LogindSleepWake.h"

#include "core/Scheduler.h"
#include "platform/linux/bus/SdBusConnect.h"

#include <systemd/sd-bus.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>

namespace sorrelwick {

namespace {

constexpr auto callTimeout = std::chrono::milliseconds(500);
// How long the thread waits for bus traffic before it looks at the stop flag again.
constexpr std::uint64_t pollMicroseconds = 200000;

} // namespace

LogindSleepWake::LogindSleepWake(Scheduler& scheduler, std::string address)
    : scheduler_(scheduler), address_(std::move(address)) {
    if (address_.empty()) {
        const char* env = std::getenv("DBUS_SYSTEM_BUS_ADDRESS");
        address_ = env && *env ? env : "unix:path=/run/dbus/system_bus_socket";
    }
}

LogindSleepWake::~LogindSleepWake() {
    {
        std::lock_guard guard(mutex_);
        stop_ = true;
    }
    stopped_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void LogindSleepWake::observe(Handler willSleep, Handler didWake) {
    std::lock_guard guard(mutex_);
    willSleep_ = std::move(willSleep);
    didWake_ = std::move(didWake);
    if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
}

struct SleepSignal {
    static int handle(sd_bus_message* message, void* self, sd_bus_error*) {
        int goingToSleep = 0;
        if (sd_bus_message_read(message, "b", &goingToSleep) >= 0)
            static_cast<LogindSleepWake*>(self)->deliver(goingToSleep != 0);
        return 0;
    }
};

void LogindSleepWake::deliver(bool goingToSleep) {
    Handler handler;
    {
        std::lock_guard guard(mutex_);
        handler = goingToSleep ? willSleep_ : didWake_;
    }
    if (handler) scheduler_.async(std::move(handler));
}

void LogindSleepWake::run() {
    while (!stop_) {
        sd_bus* bus = SdBusConnect::open(address_, callTimeout);
        sd_bus_slot* slot = nullptr;
        if (bus && sd_bus_match_signal(bus, &slot, "org.freedesktop.login1", "/org/freedesktop/login1",
                                       "org.freedesktop.login1.Manager", "PrepareForSleep",
                                       &SleepSignal::handle, this) >= 0) {
            listening_ = true;
            while (!stop_) {
                int r = sd_bus_process(bus, nullptr);
                if (r < 0) break;
                if (r > 0) continue;
                r = sd_bus_wait(bus, pollMicroseconds);
                if (r < 0 && r != -EINTR) break;
            }
            listening_ = false;
        }
        if (slot) sd_bus_slot_unref(slot);
        if (bus) sd_bus_flush_close_unref(bus);

        std::unique_lock lock(mutex_);
        stopped_.wait_for(lock, std::chrono::duration<double>(reconnectDelay),
                          [this] { return stop_.load(); });
    }
}

} // namespace sorrelwick
