// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/Geometry.h"

#include <cstdint>

namespace sorrelwick {

/// A system-defined event as the media keys send it: subtype, the two data words and the
/// modifier flags, at a location with a timestamp and window number (all 0 for media keys).
struct SystemDefinedEvent {
    Point location;
    double timestamp = 0;
    std::int64_t windowNumber = 0;
    std::int16_t subtype = 0;
    std::int64_t data1 = 0;
    std::int64_t data2 = 0;
    std::uint64_t modifierFlags = 0;
    friend bool operator==(const SystemDefinedEvent&, const SystemDefinedEvent&) = default;
};

/// Posts synthetic input events into the system's input stream. Key codes and flags are in the
/// domain's form (KeyCombo); adapters map them. Posting is fire and forget: an event the adapter
/// cannot build or deliver is dropped.
class EventPoster {
public:
    static constexpr std::uint32_t otherMouseDown = 25;
    static constexpr std::uint32_t otherMouseUp = 26;
    static constexpr std::uint32_t centerButton = 2;

    virtual ~EventPoster() = default;

    /// One key-down or key-up event whose modifier flags are exactly `flags`, of a combination
    /// this system presses itself (step keys, screenshots, lock, launcher): an adapter may carry
    /// out what the combination means on its platform instead.
    virtual void postKey(std::uint16_t keyCode, bool down, std::uint64_t flags) = 0;
    /// One key-down or key-up event of a combination the user recorded: exactly these keys, never
    /// read as a system combination.
    virtual void postRecordedKey(std::uint16_t keyCode, bool down, std::uint64_t flags) = 0;
    /// The pointer location (top-left origin of the primary screen), as an empty event reads it.
    virtual Point pointerLocation() = 0;
    /// A mouse event of the given type (otherMouseDown/otherMouseUp) with a button number.
    virtual void postMouse(std::uint32_t type, Point location, std::uint32_t button) = 0;
    virtual void postSystemDefined(const SystemDefinedEvent& event) = 0;
};

} // namespace sorrelwick
