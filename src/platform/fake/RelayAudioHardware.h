// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/AudioHardware.h"

namespace sorrelwick {

/// Sound hardware that hands every call on to another; a test or benchmark overrides the calls it
/// wants to break or watch.
class RelayAudioHardware : public AudioHardware {
public:
    explicit RelayAudioHardware(AudioHardware& inner) : inner_(inner) {}

    std::optional<AudioDeviceId> defaultOutputDevice() override { return inner_.defaultOutputDevice(); }
    std::optional<AudioDeviceId> defaultInputDevice() override { return inner_.defaultInputDevice(); }
    bool hasProperty(AudioDeviceId d, AudioProperty p) override { return inner_.hasProperty(d, p); }
    bool isSettable(AudioDeviceId d, AudioProperty p) override { return inner_.isSettable(d, p); }
    std::optional<float> readLevel(AudioDeviceId d, AudioProperty p) override {
        return inner_.readLevel(d, p);
    }
    bool writeLevel(AudioDeviceId d, AudioProperty p, float level) override {
        return inner_.writeLevel(d, p, level);
    }
    std::optional<std::uint32_t> readFlag(AudioDeviceId d, AudioProperty p) override {
        return inner_.readFlag(d, p);
    }
    bool writeFlag(AudioDeviceId d, AudioProperty p, std::uint32_t flag) override {
        return inner_.writeFlag(d, p, flag);
    }

private:
    AudioHardware& inner_;
};

} // namespace sorrelwick
