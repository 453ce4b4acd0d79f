// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>

namespace sorrelwick {

/// An audio device; 0 is never a device.
using AudioDeviceId = std::uint32_t;

/// The per-device controls the volume and microphone services read and write.
enum class AudioProperty : std::uint8_t {
    virtualMainVolume, ///< output, float 0...1: one level for all channels
    channelVolume1,    ///< output, float 0...1: the first channel
    channelVolume2,    ///< output, float 0...1: the second channel
    outputMute,        ///< output, flag
    inputMute,         ///< input, flag
    inputVolume,       ///< input, float 0...1
};

/// The audio system as the services see it: default devices and a few properties per device.
/// Reads answer no value and writes false when the device, the property or the call fails.
class AudioHardware {
public:
    virtual ~AudioHardware() = default;

    /// The default output / input device; no value (or 0) when there is none or the query fails.
    virtual std::optional<AudioDeviceId> defaultOutputDevice() = 0;
    virtual std::optional<AudioDeviceId> defaultInputDevice() = 0;

    virtual bool hasProperty(AudioDeviceId device, AudioProperty property) = 0;
    virtual bool isSettable(AudioDeviceId device, AudioProperty property) = 0;

    /// Volume properties.
    virtual std::optional<float> readLevel(AudioDeviceId device, AudioProperty property) = 0;
    virtual bool writeLevel(AudioDeviceId device, AudioProperty property, float level) = 0;

    /// Mute properties (non-zero: muted).
    virtual std::optional<std::uint32_t> readFlag(AudioDeviceId device, AudioProperty property) = 0;
    virtual bool writeFlag(AudioDeviceId device, AudioProperty property, std::uint32_t flag) = 0;
};

} // namespace sorrelwick
