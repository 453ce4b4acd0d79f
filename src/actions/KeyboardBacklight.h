// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/Shared.h"
#include "platform/KeyboardLightClient.h"

#include <mutex>
#include <optional>

namespace sorrelwick {

/// The keyboard light. The client and the keyboard are looked up once, on first use.
class KeyboardBacklight {
public:
    explicit KeyboardBacklight(KeyboardLightClient& client) : client_(client) {}

    bool isAvailable();
    /// The light's level as the client reports it (unclamped).
    std::optional<float> brightness();
    /// Sets the level, clamped to 0...1.
    void setBrightness(float level);
    /// Switches the light off, or back on at the last lit level (at least 0.25); the new level.
    float toggle();
    /// True keeps the light from dimming when idle; false hands it back to the system.
    void keepOn(bool on);

    /// The last level above 0.01 that was read by `toggle()` or set.
    float lastLit() const { return lastLit_; }

    static KeyboardBacklight& shared() { return Shared<KeyboardBacklight>::get(); }
    static void setShared(KeyboardBacklight* instance) { Shared<KeyboardBacklight>::install(instance); }

private:
    std::optional<KeyboardId> keyboard();

    KeyboardLightClient& client_;
    std::once_flag lookedUp_;
    bool hasClient_ = false;
    std::optional<KeyboardId> keyboard_;
    float lastLit_ = 0.5f;
};

/// Until the composition root installs one: no keyboard light.
template <>
KeyboardBacklight& Shared<KeyboardBacklight>::fallback();

} // namespace sorrelwick
