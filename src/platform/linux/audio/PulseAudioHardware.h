// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/QuietSpell.h"
#include "platform/AudioHardware.h"

#include <memory>
#include <string>

namespace sorrelwick {

/// The audio port over a PulseAudio server (PipeWire serves the same protocol). The default output
/// is the default sink, the default input the default source. The main volume is the mean of the
/// sink's channels; writing it scales every channel alike, so the balance stays. Levels are
/// fractions of 100 % (louder is reported as 1).
///
/// One connection, made on first use and again on the call after it broke, so a server that starts
/// or restarts later is picked up. Every call waits at most its time-out; without a server calls
/// answer no device at once.
class PulseAudioHardware final : public AudioHardware {
public:
    struct Options {
        std::string server;            ///< empty: the usual places ($PULSE_SERVER, the user's socket)
        double connectTimeout = 0.5;   ///< seconds
        double operationTimeout = 0.5; ///< seconds, per request
        /// After a time-out (a server that accepts but does not answer), calls answer at once for
        /// this long before trying again, so a slide does not stall on every frame.
        double quietAfterTimeout = QuietSpell::defaultSeconds;
        QuietSpell::Clock clock = {}; ///< for the quiet spell; empty: the steady clock
    };

    PulseAudioHardware();
    explicit PulseAudioHardware(Options options);
    ~PulseAudioHardware() override;
    PulseAudioHardware(const PulseAudioHardware&) = delete;
    PulseAudioHardware& operator=(const PulseAudioHardware&) = delete;

    /// Connects and learns the default output on a thread of its own; calls made meanwhile wait
    /// for it, as they would have connected anyway.
    void connectInBackground();

    std::optional<AudioDeviceId> defaultOutputDevice() override;
    std::optional<AudioDeviceId> defaultInputDevice() override;
    bool hasProperty(AudioDeviceId device, AudioProperty property) override;
    bool isSettable(AudioDeviceId device, AudioProperty property) override;
    std::optional<float> readLevel(AudioDeviceId device, AudioProperty property) override;
    bool writeLevel(AudioDeviceId device, AudioProperty property, float level) override;
    std::optional<std::uint32_t> readFlag(AudioDeviceId device, AudioProperty property) override;
    bool writeFlag(AudioDeviceId device, AudioProperty property, std::uint32_t flag) override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace sorrelwick
