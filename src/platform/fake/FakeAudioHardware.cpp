// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/fake/FakeAudioHardware.h"

#include <cmath>

namespace sorrelwick {

// A mutable lookup shared by the read and write paths. Null means the device has no such property.
FakeAudioHardware::Property* FakeAudioHardware::find(AudioDeviceId device, AudioProperty property) {
    auto it = properties_.find({device, property});
    return it == properties_.end() ? nullptr : &it->second;
}

// A const read for tests. A property that is present but holds no value yields no value, just as
// an absent one does.
std::optional<float> FakeAudioHardware::value(AudioDeviceId device, AudioProperty property) const {
    auto it = properties_.find({device, property});
    if (it == properties_.end()) return std::nullopt;
    return it->second.value;
}

// Checks presence only: a property that is present but holds no value still counts.
bool FakeAudioHardware::hasProperty(AudioDeviceId device, AudioProperty property) {
    return find(device, property) != nullptr;
}

bool FakeAudioHardware::isSettable(AudioDeviceId device, AudioProperty property) {
    auto* p = find(device, property);
    return p && p->settable;
}

// Returns the stored optional as it is, so a present property without a value fails the read.
std::optional<float> FakeAudioHardware::readLevel(AudioDeviceId device, AudioProperty property) {
    auto* p = find(device, property);
    if (!p) return std::nullopt;
    return p->value;
}

// Changes only settable properties that are not set to fail. A refused write is not recorded, and
// a successful one is logged before the value changes.
bool FakeAudioHardware::write(AudioDeviceId device, AudioProperty property, float value) {
    auto* p = find(device, property);
    if (!p || !p->settable || p->writeFails) return false;
    writes_.push_back({device, property, value});
    p->value = value;
    return true;
}

bool FakeAudioHardware::writeLevel(AudioDeviceId device, AudioProperty property, float level) {
    return write(device, property, level);
}

// Flags share the float storage and are rounded to the nearest integer, so a stored 0.6 reads as
// 1.
std::optional<std::uint32_t> FakeAudioHardware::readFlag(AudioDeviceId device, AudioProperty property) {
    auto v = readLevel(device, property);
    if (!v) return std::nullopt;
    return static_cast<std::uint32_t>(std::lround(*v));
}

// Goes through the same checks and log as writeLevel, so a flag of 1 is stored and logged as 1.0.
bool FakeAudioHardware::writeFlag(AudioDeviceId device, AudioProperty property, std::uint32_t flag) {
    return write(device, property, static_cast<float>(flag));
}

} // namespace sorrelwick
