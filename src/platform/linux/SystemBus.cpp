#include "platform/linux/SystemBus.h"

#include <systemd/sd-bus.h>

#include <cstdio>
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
    if (bus_ && sd_bus_is_open(bus_) > 0) return bus_;
    reset();
    std::string address = address_;
    if (address.empty()) {
        const char* env = std::getenv("DBUS_SYSTEM_BUS_ADDRESS");
        address = env && *env ? env : "unix:path=/run/dbus/system_bus_socket";
    }
    // Set up by hand rather than with the library's system-bus shortcut, so the time-out is in
    // place before the greeting: a bus that accepts but never answers costs callTimeout, not 25 s.
    sd_bus* bus = nullptr;
    int r = sd_bus_new(&bus);
    if (r >= 0) r = sd_bus_set_address(bus, address.c_str());
    if (r >= 0) r = sd_bus_set_bus_client(bus, 1);
    if (r >= 0) r = sd_bus_set_method_call_timeout(bus, static_cast<std::uint64_t>(callTimeout * 1e6));
    if (r >= 0) r = sd_bus_start(bus);
    if (r < 0) {
        if (bus) sd_bus_unref(bus);
        if (!warned_)
            std::fprintf(stderr, "sorrelwick: cannot reach the system bus: %s\n", std::strerror(-r));
        warned_ = true;
        return nullptr;
    }
    warned_ = false;
    bus_ = bus;
    return bus_;
}

} // namespace sorrelwick
