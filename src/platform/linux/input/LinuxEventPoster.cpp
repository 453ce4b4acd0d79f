// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/input/LinuxEventPoster.h"
#include "core/Log.h"

#include <linux/input-event-codes.h>

namespace sorrelwick {

// The router's perform callback holds desktop by reference, so the desktop must outlive this
// poster.
LinuxEventPoster::LinuxEventPoster(Scheduler& scheduler, KeySink* sink, DesktopActions& desktop,
                                   MprisClient mpris, KeyLayout* layout)
    : sink_(sink), desktop_(desktop), mpris_(std::move(mpris)),
      router_(
          scheduler, sink, [&desktop](const Intent& i) { desktop.perform(i); }, layout) {}

void LinuxEventPoster::postKey(std::uint16_t keyCode, bool down, std::uint64_t flags) {
    router_.postKey(keyCode, down, flags);
}

void LinuxEventPoster::postRecordedKey(std::uint16_t keyCode, bool down, std::uint64_t flags) {
    router_.postRecordedKey(keyCode, down, flags);
}

// Only an X11 session can report the pointer here; elsewhere the point is default-built.
Point LinuxEventPoster::pointerLocation() {
    if (desktop_.environment().x11)
        if (auto p = desktop_.x11().pointer()) return *p;
    return {};
}

// Only the center button is posted, as BTN_MIDDLE; the location argument is not used.
void LinuxEventPoster::postMouse(std::uint32_t type, Point, std::uint32_t button) {
    // Both sinks click where the pointer is, which is where the location was read.
    if (!sink_ || button != centerButton) return;
    if (type == otherMouseDown) sink_->button(BTN_MIDDLE, true);
    if (type == otherMouseUp) sink_->button(BTN_MIDDLE, false);
}

void LinuxEventPoster::postSystemDefined(const SystemDefinedEvent& event) {
    constexpr std::int16_t auxControlButtons = 8;
    if (event.subtype != auxControlButtons) return;
    // data1 holds the key code in its upper 16 bits and the state in bits 8 to 15: 0x00100A00
    // gives code 16 and state 0xA, a play/pause key-down.
    auto code = static_cast<int>((event.data1 >> 16) & 0xFFFF);
    auto state = static_cast<int>((event.data1 >> 8) & 0xFF);
    if (state != 0xA && state != 0xB) return;
    bool down = state == 0xA;
    int key = code == 16 ? KEY_PLAYPAUSE : code == 17 ? KEY_NEXTSONG : code == 18 ? KEY_PREVIOUSSONG : 0;
    if (!key) return;
    // A sink that carries media keys gets both edges; otherwise MPRIS gets one call per press,
    // sent on the key-down, and the key-up is dropped.
    if (sink_ && sink_->carriesMediaKeys()) {
        sink_->key(key, down);
        return;
    }
    if (!down) return;
    std::string error;
    const char* method = code == 16 ? "PlayPause" : code == 17 ? "Next" : "Previous";
    if (!mpris_.send(method, &error)) Log::warning("media key not sent: " + error);
}

} // namespace sorrelwick
