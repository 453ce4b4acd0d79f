// SPDX-License-Identifier: GPL-3.0-or-later
#include "actions/MediaKeys.h"
#include "core/Log.h"

#include <cstdlib>

namespace sorrelwick {

namespace {
constexpr std::int16_t auxControlButtons = 8;
constexpr std::uint64_t keyDownMark = 0xA00, keyUpMark = 0xB00;
} // namespace

// Only the three system codes 16, 17 and 18 map to a key; any other raw value gives no value.
std::optional<MediaKeys::Key> MediaKeys::keyFromRaw(std::int32_t raw) {
    switch (raw) {
    case 16:
        return Key::playPause;
    case 17:
        return Key::next;
    case 18:
        return Key::previous;
    default:
        return std::nullopt;
    }
}

template <>
MediaKeys& Shared<MediaKeys>::fallback() {
    // Called by `shared()` when nothing was installed; it logs and ends the process rather than
    // return an instance.
    Log::error("MediaKeys used before the application installed it");
    std::abort();
}

SystemDefinedEvent MediaKeys::event(Key key, bool down) {
    std::uint64_t mark = down ? keyDownMark : keyUpMark;
    SystemDefinedEvent e;
    e.subtype = auxControlButtons;
    e.modifierFlags = mark;
    // The key goes above bit 16 and the down or up mark fills the low bits. For example, playPause
    // down gives (16 << 16) | 0xA00 = 1051136. The same mark is also placed in `modifierFlags`.
    e.data1 = static_cast<std::int64_t>((static_cast<std::uint64_t>(key) << 16) | mark);
    e.data2 = -1;
    return e;
}

void MediaKeys::press(Key key) {
    // Both events are posted at once; the down event goes first.
    events_.postSystemDefined(event(key, true));
    events_.postSystemDefined(event(key, false));
}

} // namespace sorrelwick
