// SPDX-License-Identifier: GPL-3.0-or-later
#include "multitouch/RecordingReplay.h"

#include "core/Log.h"
#include "core/MonotonicClock.h"
#include "multitouch/KeyboardActivity.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <variant>
#include <vector>

namespace sorrelwick::multitouch {

namespace {

constexpr const char* replayVariable = "SORRELWICK_REPLAY";
constexpr const char* paceVariable = "SORRELWICK_REPLAY_PACE";
constexpr const char* replayKeysVariable = "SORRELWICK_REPLAY_KEYS";

void warn(const std::string& message) {
    Log::warning("touchpad module: " + message);
}

} // namespace

// Answers nothing when SORRELWICK_REPLAY is unset or empty, when the recording fails to load, or
// when its header does not describe a touchpad; the last two cases are logged.
std::optional<RecordingReplay> RecordingReplay::fromEnvironment() {
    const char* path = std::getenv(replayVariable);
    if (!path || !*path) return std::nullopt;
    auto loaded = EvemuRecording::load(path);
    if (auto* message = std::get_if<std::string>(&loaded)) {
        warn("replay device absent: " + *message);
        return std::nullopt;
    }
    // std::get cannot throw here, since the error alternative returned above.
    RecordingReplay replay(std::move(std::get<EvemuRecording>(loaded)));
    if (!isTouchpad(replay.facts())) {
        warn(std::string("replay device absent: ") + path + " is not a recording of a touchpad");
        return std::nullopt;
    }
    const char* pace = std::getenv(paceVariable);
    // Only the exact string "fast" selects fast pace; anything else, including unset, plays in
    // real time.
    replay.fast_ = pace && std::strcmp(pace, "fast") == 0;
    // A keyboard recording that fails to load only drops the typing; the touch replay still goes
    // ahead.
    if (const char* keys = std::getenv(replayKeysVariable); keys && *keys) {
        auto typed = EvemuRecording::load(keys);
        if (auto* message = std::get_if<std::string>(&typed))
            warn("replayed typing absent: " + *message);
        else
            replay.keys_ = std::move(std::get<EvemuRecording>(typed));
    }
    // An unset or empty pace, "fast" and "realtime" pass quietly; any other value is warned about
    // and played in real time.
    if (pace && *pace && !replay.fast_ && std::strcmp(pace, "realtime") != 0)
        warn(std::string(paceVariable) + " is \"fast\" or \"realtime\"; playing in real time");
    return replay;
}

void RecordingReplay::play(FrameAssembler assembler, const std::atomic<bool>& stopping,
                           const std::function<void(const FrameAssembler&)>& deliver,
                           const std::function<bool(double)>& waitUntil) const {
    const auto& events = recording_.events;
    // A static empty vector lets keyEvents be a reference whether or not a keyboard recording
    // exists.
    static const std::vector<InputEvent> noKeys;
    const auto& keyEvents = keys_ ? keys_->events : noKeys;
    // The typing tracker lives on this call's stack; the assembler is this call's own copy, so the
    // pointer it holds never outlives the tracker.
    KeyboardActivity typing;
    assembler.setTyping(&typing);
    // Each event is waited for until begin plus its offset from first: with first at 10.0, an
    // event stamped 12.5 is played at begin + 2.5.
    const double begin = monotonicNow();
    // Both recordings run on one clock from the earlier of their first events.
    double first = events.empty() ? 0.0 : events.front().time;
    // With touches starting at 10.0 and keys at 9.5, first becomes 9.5, so the key plays at once
    // and the first touch 0.5 s later.
    if (!keyEvents.empty() && (events.empty() || keyEvents.front().time < first))
        first = keyEvents.front().time;
    double last = first;
    std::size_t t = 0, k = 0;
    // Keys typed after the last touch change nothing.
    while (t < events.size()) {
        if (stopping.load()) break;
        // At equal times the key comes first, as a touch landing with a key press was made typing.
        const bool key = k < keyEvents.size() && keyEvents[k].time <= events[t].time;
        const InputEvent& e = key ? keyEvents[k++] : events[t++];
        // Events at or before first, and every event in fast mode, play without waiting; a true
        // answer means a stop came, so play ends without this event.
        if (!fast_ && e.time > first && waitUntil(begin + (e.time - first))) break;
        if (key) {
            typing.feed(e);
            continue;
        }
        // last follows touch events only, so the closing lift carries the time of the last touch,
        // not of a later key.
        last = e.time;
        // feed answers true when the event completes a frame, and only then are callbacks given
        // the assembler.
        if (assembler.feed(e)) deliver(assembler);
    }
    // The recording is over, like a pad that was unplugged: fingers still down are lifted.
    if (!stopping.load() && assembler.liftAll(last)) deliver(assembler);
}

} // namespace sorrelwick::multitouch
