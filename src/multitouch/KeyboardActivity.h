// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "multitouch/FrameAssembler.h"

#include <atomic>
#include <cstdint>
#include <linux/input-event-codes.h>

namespace sorrelwick::multitouch {

/// A key that means the user is typing: any keyboard key but the modifiers (a modifier alone is held
/// for shortcuts and for gestures that need one), and no button of a mouse or pad.
bool isTypingKey(std::uint16_t code);

/// When a key last went down, and nothing else: neither which key nor how many. Written by a
/// keyboard reader, read by the touchpad readers; times are the events' own clock.
class KeyboardActivity {
public:
    /// As Linux desktops disable the touchpad while typing: touches landing this soon after a key.
    static constexpr double typingWindow = 0.5;

    /// Hears one keyboard event; a typing key going down (not its repeats) is remembered.
    void feed(const InputEvent& event) {
        if (event.type == EV_KEY && event.value == 1 && isTypingKey(event.code)) keyWentDown(event.time);
    }
    void keyWentDown(double time) { last_.store(time, std::memory_order_relaxed); }

    /// When a typing key last went down; far in the past before any.
    double lastKeyDown() const { return last_.load(std::memory_order_relaxed); }

    /// Whether a touch landing at `time` lands while typing.
    bool typingAt(double time) const {
        const double last = last_.load(std::memory_order_relaxed);
        return time >= last && time - last <= typingWindow;
    }

private:
    std::atomic<double> last_{-1e300};
};

} // namespace sorrelwick::multitouch
