// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/fake/FakeDisplayHardware.h"

namespace sorrelwick {

// A linear search: if two displays share an id, the first one listed wins.
FakeDisplayHardware::Display* FakeDisplayHardware::find(DisplayId id) {
    for (auto& d : displays)
        if (d.id == id) return &d;
    return nullptr;
}

// Counts each call and keeps the capacity asked for. Ids come in list order, cut off at capacity:
// three displays with capacity 2 give the first two, and capacity 0 gives none.
std::optional<std::vector<DisplayId>> FakeDisplayHardware::onlineDisplays(std::uint32_t capacity) {
    ++listCalls;
    lastCapacity = capacity;
    if (listFails) return std::nullopt;
    std::vector<DisplayId> ids;
    for (const auto& d : displays) {
        if (ids.size() == capacity) break;
        ids.push_back(d.id);
    }
    return ids;
}

bool FakeDisplayHardware::isBuiltin(DisplayId display) {
    auto* d = find(display);
    return d && d->builtin;
}

// Only the getter check adds to functionLookups.
bool FakeDisplayHardware::hasBrightnessGetter() {
    ++functionLookups;
    return hasGetter;
}

bool FakeDisplayHardware::hasBrightnessSetter() {
    return hasSetter;
}

// Returns -1 for an unknown display, or the display's nonzero getStatus as it is. Otherwise it
// writes the level and returns 0. On failure, level is left untouched.
int FakeDisplayHardware::getBrightness(DisplayId display, float& level) {
    auto* d = find(display);
    if (!d) return -1;
    if (d->getStatus != 0) return d->getStatus;
    level = d->level;
    return 0;
}

// Writes to a known display always succeed and are logged. An unknown id returns -1 and logs
// nothing.
int FakeDisplayHardware::setBrightness(DisplayId display, float level) {
    auto* d = find(display);
    if (!d) return -1;
    writes.emplace_back(display, level);
    d->level = level;
    return 0;
}

} // namespace sorrelwick
