#pragma once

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
    static SystemVolume& shared();
    static void setShared(SystemVolume* instance);

private:
    std::optional<AudioDeviceId> device();

    AudioHardware& audio_;
};

} // namespace sorrelwick
