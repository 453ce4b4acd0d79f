// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/Shared.h"
#include "platform/AudioHardware.h"

#include <optional>

namespace sorrelwick {

/// The default output device's volume and mute.
class SystemVolume {
public:
    explicit SystemVolume(AudioHardware& audio) : audio_(audio) {}

    /// The output level; the mean of the first two channels when the device has no main volume.
    std::optional<float> volume();
    /// Sets the output level, clamped to 0...1.
    void setVolume(float level);
    /// False without a device or when the flag cannot be read.
    bool isMuted();
    void setMuted(bool muted);

    /// The process's instance, over the port the composition root installed (none: no device).
    static SystemVolume& shared() { return Shared<SystemVolume>::get(); }
    static void setShared(SystemVolume* instance) { Shared<SystemVolume>::install(instance); }

private:
    std::optional<AudioDeviceId> device();

    AudioHardware& audio_;
};

/// Until the composition root installs one: no output device.
template <>
SystemVolume& Shared<SystemVolume>::fallback();

} // namespace sorrelwick
