// SPDX-License-Identifier: GPL-3.0-or-later
#include "actions/SystemVolume.h"

#include "actions/Unavailable.h"

#include <algorithm>
#include <cmath>

namespace sorrelwick {

std::optional<AudioDeviceId> SystemVolume::device() {
    auto id = audio_.defaultOutputDevice();
    // A device id of 0 counts as no output device.
    if (!id || *id == 0) return std::nullopt;
    return id;
}

std::optional<float> SystemVolume::volume() {
    auto dev = device();
    if (!dev) return std::nullopt;
    // The virtual main volume is preferred. Otherwise channels 1 and 2 are averaged: 0.4 and 0.6
    // give 0.5, a single readable channel gives its own level, and none gives no value.
    if (auto main = audio_.readLevel(*dev, AudioProperty::virtualMainVolume)) return main;

    float sum = 0;
    int count = 0;
    for (auto channel : {AudioProperty::channelVolume1, AudioProperty::channelVolume2}) {
        if (auto level = audio_.readLevel(*dev, channel)) {
            sum += *level;
            ++count;
        }
    }
    if (count == 0) return std::nullopt;
    return sum / static_cast<float>(count);
}

void SystemVolume::setVolume(float level) {
    auto dev = device();
    if (!dev) return;
    // std::clamp passes NaN through; a level that is not a number is silence.
    float v = std::isnan(level) ? 0.0f : std::clamp(level, 0.0f, 1.0f);
    // A successful write to the main volume ends the call. Otherwise both channels are written and
    // their results are ignored.
    if (audio_.writeLevel(*dev, AudioProperty::virtualMainVolume, v)) return;
    audio_.writeLevel(*dev, AudioProperty::channelVolume1, v);
    audio_.writeLevel(*dev, AudioProperty::channelVolume2, v);
}

bool SystemVolume::isMuted() {
    auto dev = device();
    // No output device reads as unmuted.
    if (!dev) return false;
    auto flag = audio_.readFlag(*dev, AudioProperty::outputMute);
    // A missing flag also reads as unmuted.
    return flag && *flag != 0;
}

void SystemVolume::setMuted(bool muted) {
    auto dev = device();
    if (!dev) return;
    audio_.writeFlag(*dev, AudioProperty::outputMute, muted ? 1 : 0);
}

template <>
SystemVolume& Shared<SystemVolume>::fallback() {
    // Built once, on the first use of the fallback, over the unavailable audio hardware.
    static SystemVolume none(Unavailable::audio());
    return none;
}

} // namespace sorrelwick
