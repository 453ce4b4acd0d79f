// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/bus/SystemBus.h"

#include "core/Log.h"
#include "platform/linux/bus/SdBusConnect.h"

#include <systemd/sd-bus.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace sorrelwick {

SystemBus::~SystemBus() {
    reset();
}

void SystemBus::reset() {
    if (bus_) sd_bus_flush_close_unref(bus_);
    bus_ = nullptr;
}

sd_bus* SystemBus::get() {
    // A connection that is still open is reused as is; one that closed is released through reset()
    // before a new one is tried, so bus_ never holds a dead handle past this point.
    if (bus_ && sd_bus_is_open(bus_) > 0) return bus_;
    reset();
    // While the quiet spell after a timed-out greeting runs, no connection is attempted and null
    // comes back at once.
    if (quiet_.quiet()) return nullptr;
    std::string address = address_;
    if (address.empty()) {
        const char* env = std::getenv("DBUS_SYSTEM_BUS_ADDRESS");
        address = env && *env ? env : "unix:path=/run/dbus/system_bus_socket";
    }
    int r = 0;
    sd_bus* bus = SdBusConnect::open(
        address, std::chrono::microseconds(static_cast<std::int64_t>(callTimeout * 1e6)), &r);
    if (!bus) {
        // Only a timeout starts the quiet spell; any other failure is tried again on the very next
        // call.
        if (SdBusConnect::isTimeout(r)) quiet_.timedOut();
        // warned_ limits the message to the first failure in a row; the success below clears it,
        // so a later outage is reported again.
        if (!warned_) Log::warning(std::string("cannot reach the system bus: ") + std::strerror(-r));
        warned_ = true;
        return nullptr;
    }
    warned_ = false;
    bus_ = bus;
    return bus_;
}

} // namespace sorrelwick
