// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/bus/SdBusConnect.h"

#include <systemd/sd-bus.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>

namespace sorrelwick::SdBusConnect {

std::string sessionAddress() {
    // A set but empty variable counts as unset.
    if (const char* a = std::getenv("DBUS_SESSION_BUS_ADDRESS"); a && *a) return a;
    // Only an absolute runtime directory is used: /run/user/1000 gives
    // unix:path=/run/user/1000/bus.
    if (const char* r = std::getenv("XDG_RUNTIME_DIR"); r && *r == '/')
        return std::string("unix:path=") + r + "/bus";
    return {};
}

sd_bus* open(const std::string& address, std::chrono::microseconds timeout, int* error) {
    using Clock = std::chrono::steady_clock;
    // The deadline is taken before any setup, so the whole greeting shares a single budget.
    auto deadline = Clock::now() + timeout;
    sd_bus* bus = nullptr;
    // An empty address fails with -ENOENT before anything is allocated.
    int r = address.empty() ? -ENOENT : sd_bus_new(&bus);
    if (r >= 0) r = sd_bus_set_address(bus, address.c_str());
    if (r >= 0) r = sd_bus_set_bus_client(bus, 1);
    if (r >= 0) r = sd_bus_set_method_call_timeout(bus, static_cast<std::uint64_t>(timeout.count()));
    if (r >= 0) r = sd_bus_start(bus);
    // The library allows 90 s for authentication before any method call time-out applies: a peer
    // that accepts and then stays silent is given up here instead.
    while (r >= 0) {
        // Positive means the greeting is done and ends the loop with success; negative is an
        // error.
        r = sd_bus_is_ready(bus);
        if (r != 0) break;
        r = sd_bus_process(bus, nullptr);
        // Nonzero from process means progress or an error; either way it loops without waiting.
        if (r != 0) continue;
        auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - Clock::now());
        if (left.count() <= 0) {
            r = -ETIMEDOUT;
            break;
        }
        r = sd_bus_wait(bus, static_cast<std::uint64_t>(left.count()));
    }
    if (r < 0) {
        // A bus that failed partway is closed and released; the caller only sees null and the
        // errno.
        if (bus) sd_bus_close_unref(bus);
        if (error) *error = r;
        return nullptr;
    }
    return bus;
}

} // namespace sorrelwick::SdBusConnect
