// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/x11/XTestKeySink.h"

#include "platform/linux/x11/X11Desktop.h"
#include "platform/linux/x11/XConnectionLoss.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <linux/input-event-codes.h>

#include <algorithm>

namespace sorrelwick {

namespace {
// True for keysyms whose press toggles or latches a state: the named locks, and the ISO range from
// XK_ISO_Lock to XK_ISO_Last_Group_Lock except Level3 Shift, which lies in that range but is held
// like a shift.
bool locksOrLatches(KeySym sym) {
    if (sym == XK_Caps_Lock || sym == XK_Shift_Lock || sym == XK_Num_Lock || sym == XK_Scroll_Lock ||
        sym == XK_ISO_Level5_Lock || sym == XK_ISO_Level5_Latch)
        return true;
    return sym >= XK_ISO_Lock && sym <= XK_ISO_Last_Group_Lock && sym != XK_ISO_Level3_Shift;
}
} // namespace

std::unique_ptr<XTestKeySink> XTestKeySink::open(const std::string& displayName, std::string* error) {
    ignoreX11Errors();
    Display* d = XOpenDisplay(displayName.empty() ? nullptr : displayName.c_str());
    if (!d) {
        if (error) *error = "cannot open X display \"" + displayName + "\"";
        return nullptr;
    }
    // Watched before the extension query, so a connection lost from here on is handed back instead
    // of ending the process.
    XConnectionLoss::watch(d);
    int ev, err, major, minor;
    // Without XTest the display is closed again and no sink is returned; `error`, when given, gets
    // the reason.
    if (!XTestQueryExtension(d, &ev, &err, &major, &minor)) {
        if (error) *error = "the X server has no XTest extension";
        XCloseDisplay(d);
        return nullptr;
    }
    return std::unique_ptr<XTestKeySink>(new XTestKeySink(d));
}

XTestKeySink::~XTestKeySink() {
    XCloseDisplay(display_);
}

void XTestKeySink::key(int evdevCode, bool down) {
    // X key codes stop at 255: keys above (Fn among them) have no X key.
    if (evdevCode < 0 || evdevCode + 8 > 255) return;
    // key, button and heldModifiers share one connection, so each call holds the mutex for its
    // whole exchange with the server.
    std::lock_guard lock(mutex_);
    // The X server's evdev driver numbers keys as the kernel code plus 8.
    XTestFakeKeyEvent(display_, static_cast<unsigned>(evdevCode + 8), down ? True : False, CurrentTime);
    // Flushed at once so the fake event does not wait in Xlib's output buffer until some later
    // call.
    XFlush(display_);
}

std::vector<int> XTestKeySink::heldModifiers() {
    std::lock_guard lock(mutex_);
    // 32 bytes give one bit per key code 0..255: code kc is bit kc % 8 of byte kc / 8.
    char keys[32] = {};
    XQueryKeymap(display_, keys);
    XModifierKeymap* map = XGetModifierMapping(display_);
    if (!map) return {};
    std::vector<int> held;
    // Eight modifiers, each with max_keypermod slots; an empty slot holds 0, and the kc < 9 test
    // skips it along with code 8, which would map to evdev 0.
    for (int mod = 0; mod < 8; ++mod) {
        for (int i = 0; i < map->max_keypermod; ++i) {
            unsigned kc = map->modifiermap[mod * map->max_keypermod + i];
            if (kc < 9 || !(keys[kc / 8] & (1 << (kc % 8)))) continue;
            // Pressing a lock key again would toggle its lock.
            KeySym sym = XkbKeycodeToKeysym(display_, static_cast<KeyCode>(kc), 0, 0);
            if (locksOrLatches(sym)) continue;
            // Back to the kernel numbering: X key code 50 becomes evdev 42.
            int code = static_cast<int>(kc) - 8;
            // A key bound to several modifiers is listed once; the list is sorted before
            // returning.
            if (std::find(held.begin(), held.end(), code) == held.end()) held.push_back(code);
        }
    }
    XFreeModifiermap(map);
    std::sort(held.begin(), held.end());
    return held;
}

void XTestKeySink::button(int evdevButton, bool down) {
    // BTN_MIDDLE becomes X button 2, BTN_RIGHT button 3, and every other code, BTN_LEFT included,
    // button 1.
    unsigned x = evdevButton == BTN_MIDDLE ? 2 : evdevButton == BTN_RIGHT ? 3 : 1;
    std::lock_guard lock(mutex_);
    XTestFakeButtonEvent(display_, x, down ? True : False, CurrentTime);
    XFlush(display_);
}

} // namespace sorrelwick
