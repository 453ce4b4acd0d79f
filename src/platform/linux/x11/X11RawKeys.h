// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <atomic>
#include <bitset>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

struct _XDisplay;

namespace sorrelwick {

/// Typing and the modifier state of an X11 session, learnt from the X server's raw key events
/// (XInput 2.1+ raw events on the root window reach any client, whatever window has focus and
/// whoever grabs the keyboard), so
/// neither needs the keyboards' device nodes nor a round trip per touch frame. A thread of its own
/// sleeps until the server sends something. Which key went down is never kept: only the
/// modifiers held and the time of the last typing key (any key the server's modifier map does not
/// name).
class X11RawKeys {
public:
    /// Called on the reader thread with CLOCK_MONOTONIC seconds when a typing key goes down (not
    /// its repeats).
    using TypingKey = std::function<void(double)>;
    /// Whether the keys of the input device of this name are passed over.
    using Ignore = std::function<bool(const std::string& deviceName)>;
    /// Keys this program posts itself (through XTest, or its own virtual devices) are not the user's.
    static bool postedByPrograms(const std::string& deviceName);

    /// `displayName` empty: $DISPLAY; nothing runs when that is unset.
    explicit X11RawKeys(std::string displayName = {}, TypingKey typingKey = {},
                        Ignore ignore = &X11RawKeys::postedByPrograms);
    ~X11RawKeys();
    X11RawKeys(const X11RawKeys&) = delete;
    X11RawKeys& operator=(const X11RawKeys&) = delete;

    /// Connects and starts the reader; false when there is no X server or no XInput 2.1.
    bool start();
    void stop();
    bool running() const { return running_.load(std::memory_order_acquire); }

    /// The modifiers held now, in KeyCombo's flag layout (no Fn: X11 has none). A load of a value
    /// the events keep; any thread.
    std::uint64_t flags() const { return flags_.load(std::memory_order_relaxed); }
    /// When the last typing key went down (CLOCK_MONOTONIC seconds); far in the past before any.
    double lastTypingKey() const { return lastTyping_.load(std::memory_order_relaxed); }
    /// Whether the server is XWayland (known once started): it sends keys only while one of its
    /// own windows has the focus, so typing into Wayland windows goes unheard.
    bool xwayland() const { return xwayland_; }
    /// Whether an input device of this name is one of XWayland's.
    static bool xwaylandDevice(const std::string& deviceName);

private:
    void read();
    void readModifierMap();
    void readDevices();
    bool hasXWaylandDevice() const;
    void key(int keycode, bool down, bool repeat);

    std::string displayName_;
    TypingKey typingKey_;
    Ignore ignore_;
    _XDisplay* display_ = nullptr;
    int opcode_ = 0;
    int wakeFd_ = -1;
    bool xwayland_ = false;
    std::thread thread_;
    std::atomic<bool> running_{false};
    std::atomic<bool> stopping_{false};
    std::atomic<std::uint64_t> flags_{0};
    std::atomic<double> lastTyping_{-1e300};
    // Reader thread only: the flag each keycode stands for (0: a typing key), and the keys held.
    std::array<std::uint64_t, 256> modifierOf_{};
    std::bitset<256> lockKey_;
    std::bitset<256> held_;
    std::vector<int> ignored_; // input devices whose keys are passed over
};

} // namespace sorrelwick
