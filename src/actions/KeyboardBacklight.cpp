// SPDX-License-Identifier: GPL-3.0-or-later
#include "actions/KeyboardBacklight.h"

#include "actions/Unavailable.h"

#include <algorithm>
#include <cmath>

namespace sorrelwick {

namespace {

constexpr float dark = 0.01f;
constexpr float dimmestOn = 0.25f;

} // namespace

// The lookup runs once, under the once flag, on the first call from any method. Later calls return
// the kept result: no value when the connection failed or no keyboard was found.
std::optional<KeyboardId> KeyboardBacklight::keyboard() {
    // A light connected after this first look is not noticed.
    std::call_once(lookedUp_, [this] {
        hasClient_ = client_.connect();
        if (!hasClient_) return;
        auto ids = client_.keyboardIds();
        // Only the first reported keyboard is used. A missing or empty list leaves `keyboard_`
        // empty, which reads as unavailable.
        if (ids && !ids->empty()) keyboard_ = ids->front();
    });
    if (!hasClient_) return std::nullopt;
    return keyboard_;
}

bool KeyboardBacklight::isAvailable() {
    return keyboard().has_value();
}

std::optional<float> KeyboardBacklight::brightness() {
    auto id = keyboard();
    if (!id) return std::nullopt;
    return client_.brightness(*id);
}

void KeyboardBacklight::setBrightness(float level) {
    auto id = keyboard();
    if (!id) return;
    // NaN counts as 0, and other levels are clamped: 1.4 gives 1 and -0.2 gives 0.
    float v = std::isnan(level) ? 0.0f : std::clamp(level, 0.0f, 1.0f);
    // Levels at or below `dark` are not remembered, so after setting 0.005 the light switches back
    // on at the earlier lit level.
    if (v > dark) lastLit_ = v;
    client_.setBrightness(v, *id);
}

float KeyboardBacklight::toggle() {
    auto id = keyboard();
    // With no keyboard nothing changes, but the level a switch-on would use is still returned.
    if (!id) return std::max(dimmestOn, lastLit_);
    float current = client_.brightness(*id);
    float next;
    // For example, a reading of 0.6 stores 0.6 and switches off. A reading of 0.005 with
    // `lastLit_` at 0.1 switches on at 0.25.
    if (current > dark) {
        lastLit_ = current;
        next = 0;
    } else {
        next = std::max(dimmestOn, lastLit_);
    }
    // Goes through `setBrightness` so the level is clamped; writing 0 leaves `lastLit_` as just
    // stored.
    setBrightness(next);
    return next;
}

void KeyboardBacklight::keepOn(bool on) {
    auto id = keyboard();
    if (!id || !client_.respondsToSuspendIdleDimming()) return;
    client_.suspendIdleDimming(on, *id);
}

template <>
KeyboardBacklight& Shared<KeyboardBacklight>::fallback() {
    static KeyboardBacklight none(Unavailable::keyboardLight());
    return none;
}

} // namespace sorrelwick
