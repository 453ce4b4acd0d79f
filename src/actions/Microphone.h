// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/Shared.h"
#include "platform/AudioHardware.h"

#include <optional>

namespace sorrelwick {

/// The default input device's mute, through its mute flag or, lacking one, its volume.
class Microphone {
public:
    explicit Microphone(AudioHardware& audio) : audio_(audio) {}

    /// No value when there is no input device.
    std::optional<bool> isMuted();
    /// Flips the input's muted state; the new state, or no value when the change failed.
    std::optional<bool> toggle();

    /// The input level restored when unmuting by volume.
    float savedVolume() const { return savedVolume_; }

    static Microphone& shared() { return Shared<Microphone>::get(); }
    static void setShared(Microphone* instance) { Shared<Microphone>::install(instance); }

private:
    std::optional<AudioDeviceId> device();
    bool hasSettable(AudioDeviceId device, AudioProperty property);
    void restoreVolumeIfSilent(AudioDeviceId device);

    AudioHardware& audio_;
    float savedVolume_ = 0.75f;
};

/// Until the composition root installs one: no input device.
template <>
Microphone& Shared<Microphone>::fallback();

} // namespace sorrelwick
