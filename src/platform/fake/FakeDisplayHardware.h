// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/DisplayHardware.h"

#include <map>
#include <utility>
#include <vector>

namespace sorrelwick {

/// Displays a test lists, with a brightness per display and recorded writes.
class FakeDisplayHardware final : public DisplayHardware {
public:
    // Defaults describe a non-built-in display at level 0.5 with getStatus 0; a test lists its
    // displays in `displays`.
    struct Display {
        DisplayId id;
        bool builtin = false;
        float level = 0.5f;
        int getStatus = 0;
    };

    std::vector<Display> displays;
    bool listFails = false;
    bool hasGetter = true;
    bool hasSetter = true;

    int listCalls = 0;
    int functionLookups = 0;
    std::optional<std::uint32_t> lastCapacity;
    // Display and level pairs, kept in append order so a test can compare the whole sequence.
    std::vector<std::pair<DisplayId, float>> writes;

    Display* find(DisplayId id);

    std::optional<std::vector<DisplayId>> onlineDisplays(std::uint32_t capacity) override;
    bool isBuiltin(DisplayId display) override;
    bool hasBrightnessGetter() override;
    bool hasBrightnessSetter() override;
    int getBrightness(DisplayId display, float& level) override;
    int setBrightness(DisplayId display, float level) override;
};

} // namespace sorrelwick
