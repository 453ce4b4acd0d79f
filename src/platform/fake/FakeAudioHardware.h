// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/AudioHardware.h"

#include <map>
#include <utility>
#include <vector>

namespace sorrelwick {

/// Audio devices whose properties a test lays out one by one, recording every write.
class FakeAudioHardware final : public AudioHardware {
public:
    /// One property of one device. A property without a value is present but fails to read.
    struct Property {
        std::optional<float> value;
        bool settable = true;
        bool writeFails = false;
    };

    struct Write {
        AudioDeviceId device;
        AudioProperty property;
        float value;
        bool operator==(const Write&) const = default;
    };

    std::optional<AudioDeviceId> output;
    std::optional<AudioDeviceId> input;

    /// Sets (or replaces) a property; mute flags are stored as 0 or 1.
    void set(AudioDeviceId device, AudioProperty property, Property p) {
        properties_[{device, property}] = p;
    }
    void remove(AudioDeviceId device, AudioProperty property) { properties_.erase({device, property}); }
    /// The property's current value, if present and readable.
    std::optional<float> value(AudioDeviceId device, AudioProperty property) const;

    const std::vector<Write>& writes() const { return writes_; }
    void clearWrites() { writes_.clear(); }

    std::optional<AudioDeviceId> defaultOutputDevice() override { return output; }
    std::optional<AudioDeviceId> defaultInputDevice() override { return input; }
    bool hasProperty(AudioDeviceId device, AudioProperty property) override;
    bool isSettable(AudioDeviceId device, AudioProperty property) override;
    std::optional<float> readLevel(AudioDeviceId device, AudioProperty property) override;
    bool writeLevel(AudioDeviceId device, AudioProperty property, float level) override;
    std::optional<std::uint32_t> readFlag(AudioDeviceId device, AudioProperty property) override;
    bool writeFlag(AudioDeviceId device, AudioProperty property, std::uint32_t flag) override;

private:
    Property* find(AudioDeviceId device, AudioProperty property);
    bool write(AudioDeviceId device, AudioProperty property, float value);

    std::map<std::pair<AudioDeviceId, AudioProperty>, Property> properties_;
    std::vector<Write> writes_;
};

} // namespace sorrelwick
