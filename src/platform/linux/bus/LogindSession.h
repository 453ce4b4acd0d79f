// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>

namespace sorrelwick {

/// The login session manager's brightness call, for backlights and lights the user may not write.
class LogindSession {
public:
    virtual ~LogindSession() = default;

    /// Sets `name` of `subsystem` ("backlight" or "leds") to `value`; true on success.
    virtual bool setBrightness(const std::string& subsystem, const std::string& name,
                               std::uint32_t value) = 0;
};

} // namespace sorrelwick
