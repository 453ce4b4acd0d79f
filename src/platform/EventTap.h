// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>

namespace sorrelwick {

/// A session-wide mouse event tap that may withhold events from other applications.
class EventTap {
public:
    /// Event types as the tap reports them.
    enum class EventType : std::uint32_t {
        leftMouseDown = 1,
        leftMouseUp = 2,
        leftMouseDragged = 6,
        tapDisabledByTimeout = 0xFFFFFFFE,
        tapDisabledByUserInput = 0xFFFFFFFF,
    };
    /// Answers true to drop the event.
    using Handler = std::function<bool(EventType type)>;

    virtual ~EventTap() = default;
    /// Creates an active tap at the head of the session's stream for `types`; false when it cannot
    /// be made. The handler runs on the main thread.
    virtual bool create(std::initializer_list<EventType> types, Handler handler) = 0;
    /// Attaches the created tap to the main loop.
    virtual void attachToMainLoop() = 0;
    /// Enables the tap, also after the system disabled it.
    virtual void enable() = 0;
};

} // namespace sorrelwick
