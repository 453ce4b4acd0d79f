// SPDX-License-Identifier: GPL-3.0-or-later
#include "actions/Microphone.h"

#include "actions/Unavailable.h"

namespace sorrelwick {

namespace {

constexpr float silent = 0.001f;

} // namespace

std::optional<AudioDeviceId> Microphone::device() {
    auto id = audio_.defaultInputDevice();
    // A device id of 0 is treated like no device at all.
    if (!id || *id == 0) return std::nullopt;
    return id;
}

bool Microphone::hasSettable(AudioDeviceId dev, AudioProperty property) {
    return audio_.hasProperty(dev, property) && audio_.isSettable(dev, property);
}

// Muted when the mute flag is set to a nonzero value. A zero or unreadable flag falls through to
// the volume check, so a volume at or below `silent` (such as 0.0005) still reads as muted. A
// device with neither property reads as unmuted.
std::optional<bool> Microphone::isMuted() {
    auto dev = device();
    if (!dev) return std::nullopt;
    if (audio_.hasProperty(*dev, AudioProperty::inputMute)) {
        auto flag = audio_.readFlag(*dev, AudioProperty::inputMute);
        if (flag && *flag != 0) return true;
    }
    if (audio_.hasProperty(*dev, AudioProperty::inputVolume)) {
        auto level = audio_.readLevel(*dev, AudioProperty::inputVolume);
        return level && *level <= silent;
    }
    return false;
}

std::optional<bool> Microphone::toggle() {
    auto dev = device();
    if (!dev) return std::nullopt;
    auto muted = isMuted();
    // `isMuted` looks the device up again; if that answer is missing, nothing is changed.
    if (!muted) return std::nullopt;
    bool target = !*muted;

    // The mute flag is preferred. If it is absent, not settable, or the write fails, the code
    // falls back to the volume.
    if (hasSettable(*dev, AudioProperty::inputMute) &&
        audio_.writeFlag(*dev, AudioProperty::inputMute, target ? 1 : 0)) {
        // Unmuting by flag also lifts a silent volume; otherwise `isMuted` would still report
        // muted through the volume check.
        if (!target) restoreVolumeIfSilent(*dev);
        return target;
    }

    if (!hasSettable(*dev, AudioProperty::inputVolume)) return std::nullopt;
    float current = audio_.readLevel(*dev, AudioProperty::inputVolume).value_or(0.0f);
    float next = savedVolume_;
    // For example, muting at 0.6 saves 0.6 and writes 0. Unmuting writes the saved level, which is
    // 0.75 if nothing was ever saved. A current level at or below `silent` is not saved.
    if (target) {
        if (current > silent) savedVolume_ = current;
        next = 0;
    }
    if (!audio_.writeLevel(*dev, AudioProperty::inputVolume, next)) return std::nullopt;
    return target;
}

void Microphone::restoreVolumeIfSilent(AudioDeviceId dev) {
    if (!hasSettable(dev, AudioProperty::inputVolume)) return;
    auto level = audio_.readLevel(dev, AudioProperty::inputVolume);
    if (level && *level <= silent) audio_.writeLevel(dev, AudioProperty::inputVolume, savedVolume_);
}

template <>
Microphone& Shared<Microphone>::fallback() {
    static Microphone none(Unavailable::audio());
    return none;
}

} // namespace sorrelwick
