// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/KeyboardLightClient.h"

#include <map>
#include <utility>
#include <vector>

namespace sorrelwick {

/// A keyboard light client a test switches on and off, with levels per keyboard.
class FakeKeyboardLightClient final : public KeyboardLightClient {
public:
    bool present = true;
    bool canSuspend = true;
    // Starts with a single keyboard, id 7; nullopt makes the id lookup fail, and an empty vector
    // means no keyboards.
    std::optional<std::vector<KeyboardId>> ids = std::vector<KeyboardId>{7};
    std::map<KeyboardId, float> levels;

    int connects = 0;
    int idLookups = 0;
    std::vector<std::pair<KeyboardId, float>> writes;
    std::vector<std::pair<KeyboardId, bool>> suspensions;

    // Counts every attempt, including those that fail because `present` is false.
    bool connect() override {
        ++connects;
        return present;
    }
    bool respondsToSuspendIdleDimming() override { return canSuspend; }
    std::optional<std::vector<KeyboardId>> keyboardIds() override {
        ++idLookups;
        return ids;
    }
    // operator[] inserts missing keys, so reading a keyboard never set returns 0 and adds it to
    // `levels`.
    float brightness(KeyboardId keyboard) override { return levels[keyboard]; }
    // Recorded as (keyboard, level), the reverse of the parameter order, and stored so a later
    // brightness read returns it.
    void setBrightness(float level, KeyboardId keyboard) override {
        writes.emplace_back(keyboard, level);
        levels[keyboard] = level;
    }
    // Only recorded; nothing else reads or changes with it.
    void suspendIdleDimming(bool suspend, KeyboardId keyboard) override {
        suspensions.emplace_back(keyboard, suspend);
    }
};

} // namespace sorrelwick
