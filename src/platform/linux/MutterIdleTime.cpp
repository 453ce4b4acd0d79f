#include "platform/linux/MutterIdleTime.h"

#include "platform/linux/SdBusConnect.h"

#include <systemd/sd-bus.h>

#include <cstdint>

namespace sorrelwick {

MutterIdleTime::MutterIdleTime(std::string busAddress, std::chrono::microseconds timeout)
    : busAddress_(std::move(busAddress)), timeout_(timeout) {}

MutterIdleTime::~MutterIdleTime() {
    disconnect();
}

void MutterIdleTime::disconnect() {
    if (bus_) bus_ = sd_bus_flush_close_unref(bus_);
}

bool MutterIdleTime::connect() {
    if (bus_ && sd_bus_is_open(bus_) > 0) return true;
    disconnect();
    std::string address = busAddress_.empty() ? SdBusConnect::sessionAddress() : busAddress_;
    sd_bus* bus = SdBusConnect::open(address, timeout_);
    if (!bus) return false;
    bus_ = bus;
    return true;
}

std::optional<double> MutterIdleTime::secondsSinceLastInput() {
    if (!connect()) return std::nullopt;
    sd_bus_error error = SD_BUS_ERROR_NULL;
    sd_bus_message* call = nullptr;
    sd_bus_message* reply = nullptr;
    int r = sd_bus_message_new_method_call(bus_, &call, "org.gnome.Mutter.IdleMonitor",
                                           "/org/gnome/Mutter/IdleMonitor/Core",
                                           "org.gnome.Mutter.IdleMonitor", "GetIdletime");
    // Asking must never start anything: the monitor is there when GNOME's compositor runs.
    if (r >= 0) r = sd_bus_message_set_auto_start(call, 0);
    if (r >= 0) r = sd_bus_call(bus_, call, 0, &error, &reply);
    sd_bus_message_unref(call);
    sd_bus_error_free(&error);
    std::optional<double> result;
    std::uint64_t ms = 0;
    if (r >= 0 && sd_bus_message_read(reply, "t", &ms) >= 0) result = static_cast<double>(ms) / 1000.0;
    sd_bus_message_unref(reply);
    if (r < 0 && sd_bus_is_open(bus_) <= 0) disconnect();
    return result;
}

} // namespace sorrelwick
