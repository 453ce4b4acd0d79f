// SPDX-License-Identifier: GPL-3.0-or-later
#include "actions/DisplayBrightness.h"

#include "actions/Unavailable.h"

#include <algorithm>
#include <cmath>

namespace sorrelwick {

void DisplayBrightness::lookUpFunctions() {
    // The probe runs once per instance, even when several threads call at once. Every later call
    // reads the cached flags, which `call_once` makes visible to the threads that return from it.
    std::call_once(lookedUp_, [this] {
        hasGetter_ = displays_.hasBrightnessGetter();
        hasSetter_ = displays_.hasBrightnessSetter();
    });
}

std::optional<DisplayId> DisplayBrightness::builtInDisplay() {
    // Asks for at most `maxDisplays` (16) displays. A failed query means no built-in display, so
    // brightness reads and writes silently do nothing.
    auto list = displays_.onlineDisplays(maxDisplays);
    if (!list) return std::nullopt;
    // The `min` keeps the scan within the 16 asked for, even if the returned list is longer.
    auto count = std::min<std::size_t>(maxDisplays, list->size());
    for (std::size_t i = 0; i < count; ++i)
        if (displays_.isBuiltin((*list)[i])) return (*list)[i];
    return std::nullopt;
}

std::optional<float> DisplayBrightness::brightness() {
    lookUpFunctions();
    if (!hasGetter_) return std::nullopt;
    auto display = builtInDisplay();
    if (!display) return std::nullopt;
    float level = 0;
    // A non-zero status counts as failure, so `level` is returned only when the call reports 0.
    if (displays_.getBrightness(*display, level) != 0) return std::nullopt;
    return level;
}

void DisplayBrightness::setBrightness(float level) {
    lookUpFunctions();
    if (!hasSetter_) return;
    auto display = builtInDisplay();
    if (!display) return;
    // A NaN fails every comparison inside `clamp`, so it is mapped to 0 first. Other values are
    // clamped: 1.4 gives 1.0 and -0.2 gives 0.
    displays_.setBrightness(*display, std::isnan(level) ? 0.0f : std::clamp(level, 0.0f, 1.0f));
}

template <>
DisplayBrightness& Shared<DisplayBrightness>::fallback() {
    // This function-local static is built on first use. It lives for the rest of the program, so
    // the returned reference stays valid.
    static DisplayBrightness none(Unavailable::displays());
    return none;
}

} // namespace sorrelwick
