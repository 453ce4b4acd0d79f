// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/Shared.h"
#include "platform/DisplayHardware.h"

#include <mutex>
#include <optional>

namespace sorrelwick {

/// The built-in display's brightness.
class DisplayBrightness {
public:
    explicit DisplayBrightness(DisplayHardware& displays) : displays_(displays) {}

    /// The first built-in online display, looked up anew on every call.
    std::optional<DisplayId> builtInDisplay();
    std::optional<float> brightness();
    /// Sets the level, clamped to 0...1 (not a number: 0).
    void setBrightness(float level);

    static DisplayBrightness& shared() { return Shared<DisplayBrightness>::get(); }
    static void setShared(DisplayBrightness* instance) { Shared<DisplayBrightness>::install(instance); }

    /// The most displays the list is asked for.
    static constexpr std::uint32_t maxDisplays = 16;

private:
    void lookUpFunctions();

    DisplayHardware& displays_;
    std::once_flag lookedUp_;
    bool hasGetter_ = false;
    bool hasSetter_ = false;
};

/// Until the composition root installs one: no display and no brightness functions.
template <>
DisplayBrightness& Shared<DisplayBrightness>::fallback();

} // namespace sorrelwick
