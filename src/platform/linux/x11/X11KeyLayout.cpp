// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/x11/X11KeyLayout.h"

#include "platform/linux/x11/X11Desktop.h"
#include "platform/linux/x11/XConnectionLoss.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>

namespace sorrelwick {

namespace {
// Keysyms of Latin-1 characters are their code points; the rest of Unicode is offset.
KeySym keysymFor(char32_t c) {
    // Example: 'é' (0xe9) is in the Latin-1 range and stays 0xe9, while '€' (U+20AC) becomes
    // 0x010020AC.
    if ((c >= 0x20 && c <= 0x7e) || (c >= 0xa0 && c <= 0xff)) return c;
    return 0x01000000 | c;
}

// Gives the level this key type reaches with Shift alone among its active entries, or -1 when it
// has none, so a level found only under other modifiers never counts as shifted.
int shiftLevel(const XkbKeyTypeRec& type) {
    for (int i = 0; i < type.map_count; ++i)
        if (type.map[i].active && type.map[i].mods.mask == ShiftMask) return type.map[i].level;
    return -1;
}
} // namespace

std::unique_ptr<X11KeyLayout> X11KeyLayout::open(const std::string& displayName) {
    ignoreX11Errors();
    int major = XkbMajorVersion, minor = XkbMinorVersion, reason = 0;
    // Requests the XKB version this code was built against; a null display means either no
    // connection or no usable XKB.
    Display* d = XkbOpenDisplay(displayName.empty() ? nullptr : displayName.c_str(), nullptr, nullptr, &major,
                                &minor, &reason);
    if (!d) return nullptr;
    XConnectionLoss::watch(d);
    return std::unique_ptr<X11KeyLayout>(new X11KeyLayout(d));
}

X11KeyLayout::~X11KeyLayout() {
    XCloseDisplay(display_);
}

std::optional<LayoutKey> X11KeyLayout::find(char32_t character) {
    std::lock_guard lock(mutex_);
    XkbStateRec state{};
    if (XkbGetState(display_, XkbUseCoreKbd, &state) != Success) return std::nullopt;
    XkbDescPtr xkb = XkbGetMap(display_, XkbKeyTypesMask | XkbKeySymsMask, XkbUseCoreKbd);
    if (!xkb) return std::nullopt;
    const KeySym wanted = keysymFor(character);
    std::optional<LayoutKey> shifted;
    std::optional<LayoutKey> found;
    // Scans every keycode, stopping at the first plain (level 0) match. A Shift match is kept only
    // as a fallback, so the first keycode with the character at its Shift level is used only when
    // no key types it unshifted.
    for (int kc = xkb->min_key_code; kc <= xkb->max_key_code && !found; ++kc) {
        int groups = XkbKeyNumGroups(xkb, kc);
        // Keycodes below 9 are skipped, so the reported code (keycode minus 8) is always at least
        // 1.
        if (groups == 0 || kc < 9) continue;
        // An out-of-range group wraps around: for example, group 3 on a key with 2 groups reads
        // group 1.
        int group = state.group < groups ? state.group : state.group % groups;
        const XkbKeyTypeRec& type = *XkbKeyKeyType(xkb, kc, group);
        for (int level = 0; level < type.num_levels; ++level) {
            if (XkbKeySymEntry(xkb, kc, level, group) != wanted) continue;
            if (level == 0) {
                found = LayoutKey{kc - 8, false};
                break;
            }
            if (!shifted && level == shiftLevel(type)) shifted = LayoutKey{kc - 8, true};
        }
    }
    // Freed before returning, whichever key was found.
    XkbFreeKeyboard(xkb, 0, True);
    return found ? found : shifted;
}

} // namespace sorrelwick
