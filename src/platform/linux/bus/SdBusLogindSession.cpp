// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/bus/SdBusLogindSession.h"

#include "core/Log.h"
#include "platform/linux/bus/SdBusConnect.h"

#include <systemd/sd-bus.h>

#include <cstring>

namespace sorrelwick {

bool SdBusLogindSession::setBrightness(const std::string& subsystem, const std::string& name,
                                       std::uint32_t value) {
    // During the quiet spell after a time-out, it answers false without touching the bus.
    if (quiet_.quiet()) return false;
    sd_bus* bus = bus_.get();
    // A null connection from bus_ fails the call.
    if (!bus) return false;
    sd_bus_error error = SD_BUS_ERROR_NULL;
    // The session/auto object is logind's name for the caller's own session; the arguments match
    // the "ssu" signature.
    int r = sd_bus_call_method(bus, "org.freedesktop.login1", "/org/freedesktop/login1/session/auto",
                               "org.freedesktop.login1.Session", "SetBrightness", &error, nullptr, "ssu",
                               subsystem.c_str(), name.c_str(), value);
    if (SdBusConnect::isTimeout(r)) quiet_.timedOut();
    // The warning is logged only once per run of failures; a success clears warned_, so the next
    // failure warns again.
    if (r < 0) {
        // Usually: no session of ours, or it is not in the foreground.
        if (!warned_)
            Log::warning("cannot set the brightness of " + subsystem + "/" + name + ": " +
                         (error.message ? error.message : std::strerror(-r)));
        warned_ = true;
        // A failure with no D-Bus error set came from the connection, not from logind, so bus_ is
        // reset; a refusal keeps the connection.
        if (!sd_bus_error_is_set(&error)) bus_.reset();
    } else {
        warned_ = false;
    }
    sd_bus_error_free(&error);
    return r >= 0;
}

} // namespace sorrelwick
