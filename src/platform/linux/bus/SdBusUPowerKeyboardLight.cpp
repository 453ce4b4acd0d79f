// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/bus/SdBusUPowerKeyboardLight.h"

#include "platform/linux/bus/SdBusConnect.h"

#include <systemd/sd-bus.h>

namespace sorrelwick {

namespace {
constexpr const char* service = "org.freedesktop.UPower";
constexpr const char* object = "/org/freedesktop/UPower/KbdBacklight";
constexpr const char* interface = "org.freedesktop.UPower.KbdBacklight";
} // namespace

// Shared by the getters: `method` names a method with no arguments whose reply is one int32.
std::optional<std::int32_t> SdBusUPowerKeyboardLight::get(const char* method) {
    // During the quiet spell after a time-out, it answers nothing without calling.
    if (quiet_.quiet()) return std::nullopt;
    sd_bus* bus = bus_.get();
    if (!bus) return std::nullopt;
    sd_bus_error error = SD_BUS_ERROR_NULL;
    sd_bus_message* reply = nullptr;
    std::int32_t value = 0;
    // A reply is only read after a successful call.
    int r = sd_bus_call_method(bus, service, object, interface, method, &error, &reply, "");
    if (SdBusConnect::isTimeout(r)) quiet_.timedOut();
    // A reply of another type fails the read and so gives no value.
    if (r >= 0) r = sd_bus_message_read(reply, "i", &value);
    sd_bus_message_unref(reply);
    sd_bus_error_free(&error);
    // Each failure, from the call or from the read, gives no value. The reply and the error are
    // freed first either way.
    if (r < 0) return std::nullopt;
    return value;
}

bool SdBusUPowerKeyboardLight::setBrightness(std::int32_t value) {
    // This follows the same rule as get(): quiet or without a connection, it fails at once.
    if (quiet_.quiet()) return false;
    sd_bus* bus = bus_.get();
    if (!bus) return false;
    sd_bus_error error = SD_BUS_ERROR_NULL;
    int r = sd_bus_call_method(bus, service, object, interface, "SetBrightness", &error, nullptr, "i", value);
    // Only a time-out starts the quiet spell; other failures just return false.
    if (SdBusConnect::isTimeout(r)) quiet_.timedOut();
    sd_bus_error_free(&error);
    return r >= 0;
}

} // namespace sorrelwick
