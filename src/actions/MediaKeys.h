// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/Shared.h"
#include "platform/EventPoster.h"

#include <cstdint>
#include <optional>

namespace sorrelwick {

/// The play/pause, next and previous media keys, posted as system-defined events.
class MediaKeys {
public:
    /// Raw values are the system's media key codes.
    enum class Key : std::int32_t { playPause = 16, next = 17, previous = 18 };

    static std::optional<Key> keyFromRaw(std::int32_t raw);

    explicit MediaKeys(EventPoster& events) : events_(events) {}

    static MediaKeys& shared() { return Shared<MediaKeys>::get(); }
    static void setShared(MediaKeys* keys) { Shared<MediaKeys>::install(keys); }

    /// One press, down then up.
    void press(Key key);

    /// The event a key sends: data1 is (key << 16) | 0xA00 down, | 0xB00 up.
    static SystemDefinedEvent event(Key key, bool down);

private:
    EventPoster& events_;
};

/// There is none to fall back on: using one before the composition root installed it is a
/// programming error, and ends the process.
template <>
MediaKeys& Shared<MediaKeys>::fallback();

} // namespace sorrelwick
