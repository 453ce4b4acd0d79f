// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "multitouch/EvemuRecording.h"
#include "multitouch/FrameAssembler.h"

#include <atomic>
#include <functional>
#include <optional>

namespace sorrelwick::multitouch {

/// A touchpad recording played as a device, for reproducing what a pad did: SORRELWICK_REPLAY names
/// the recording, SORRELWICK_REPLAY_KEYS a keyboard recording played beside it, and
/// SORRELWICK_REPLAY_PACE "fast" plays without waiting (else in real time).
class RecordingReplay {
public:
    /// The replay the environment asks for; none when it asks for none or the recording cannot be
    /// played, which is reported.
    static std::optional<RecordingReplay> fromEnvironment();

    const TouchpadFacts& facts() const { return recording_.facts; }

    /// Plays on the calling thread until the recording ends or `stopping` is set, handing each
    /// completed frame to `deliver`. `waitUntil(deadline)` waits for a monotonic time and answers
    /// true when a stop came meanwhile. At the end, fingers still down are lifted.
    void play(FrameAssembler assembler, const std::atomic<bool>& stopping,
              const std::function<void(const FrameAssembler&)>& deliver,
              const std::function<bool(double)>& waitUntil) const;

private:
    explicit RecordingReplay(EvemuRecording recording) : recording_(std::move(recording)) {}

    EvemuRecording recording_;
    std::optional<EvemuRecording> keys_; // typing played beside the recording
    bool fast_ = false;
};

} // namespace sorrelwick::multitouch
