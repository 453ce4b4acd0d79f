// SPDX-License-Identifier: GPL-3.0-or-later
#include "multitouch/KeyboardActivity.h"

#include <linux/input-event-codes.h>

namespace sorrelwick::multitouch {

bool isTypingKey(std::uint16_t code) {
    switch (code) {
    case KEY_LEFTCTRL:
    case KEY_RIGHTCTRL:
    case KEY_LEFTSHIFT:
    case KEY_RIGHTSHIFT:
    case KEY_LEFTALT:
    case KEY_RIGHTALT:
    case KEY_LEFTMETA:
    case KEY_RIGHTMETA:
    case KEY_CAPSLOCK:
        return false;
    default:
        // Codes from BTN_MISC on are buttons, and the keys past them (KEY_OK and on) are remote
        // controls' and the Fn key.
        return code != KEY_RESERVED && code < BTN_MISC;
    }
}

} // namespace sorrelwick::multitouch
