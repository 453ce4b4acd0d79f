// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace sorrelwick {

using KeyboardId = std::uint64_t;

/// The keyboard light service of the system.
class KeyboardLightClient {
public:
    virtual ~KeyboardLightClient() = default;

    /// Makes the client; true when it exists and can both read and set the light's brightness.
    virtual bool connect() = 0;
    /// Whether the client can suspend the light's idle dimming.
    virtual bool respondsToSuspendIdleDimming() = 0;

    /// The ids of the lit keyboards; no value when the client cannot tell.
    virtual std::optional<std::vector<KeyboardId>> keyboardIds() = 0;

    virtual float brightness(KeyboardId keyboard) = 0;
    virtual void setBrightness(float level, KeyboardId keyboard) = 0;
    virtual void suspendIdleDimming(bool suspend, KeyboardId keyboard) = 0;
};

} // namespace sorrelwick
