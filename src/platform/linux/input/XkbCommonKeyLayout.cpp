// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/input/XkbCommonKeyLayout.h"

#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <array>

namespace sorrelwick {

std::unique_ptr<XkbCommonKeyLayout> XkbCommonKeyLayout::fromNames(const LayoutNames& names) {
    if (names.layout.empty()) return nullptr;
    // The context ignores the XKB environment variables, so the keymap depends only on the names
    // given here.
    xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_ENVIRONMENT_NAMES);
    if (!context) return nullptr;
    xkb_context_set_log_level(context, XKB_LOG_LEVEL_CRITICAL);
    xkb_rule_names rmlvo{};
    rmlvo.rules = "evdev";
    rmlvo.model = "pc105";
    rmlvo.layout = names.layout.c_str();
    rmlvo.variant = names.variant.c_str();
    xkb_keymap* keymap = xkb_keymap_new_from_names(context, &rmlvo, XKB_KEYMAP_COMPILE_NO_FLAGS);
    // On failure the context is released here; on success the object owns both and its destructor
    // releases them.
    if (!keymap) {
        xkb_context_unref(context);
        return nullptr;
    }
    return std::unique_ptr<XkbCommonKeyLayout>(new XkbCommonKeyLayout(context, keymap));
}

XkbCommonKeyLayout::~XkbCommonKeyLayout() {
    xkb_keymap_unref(keymap_);
    xkb_context_unref(context_);
}

// A key that gives the character with no modifier is preferred; otherwise the first level reached
// by Shift alone is used, and characters needing AltGr or other modifiers give no value. Example:
// if '1' sits on the shifted level of keycode 10, the result is {2, true}.
std::optional<LayoutKey> XkbCommonKeyLayout::find(char32_t character) {
    const xkb_keysym_t wanted = xkb_utf32_to_keysym(character);
    if (wanted == XKB_KEY_NoSymbol) return std::nullopt;
    const xkb_mod_index_t shiftIndex = xkb_keymap_mod_get_index(keymap_, XKB_MOD_NAME_SHIFT);
    const xkb_mod_mask_t shift = shiftIndex == XKB_MOD_INVALID ? 0 : xkb_mod_mask_t{1} << shiftIndex;
    std::optional<LayoutKey> shifted;
    const xkb_keycode_t last = xkb_keymap_max_keycode(keymap_);
    // Layout 0 is the one the names put first: the active one.
    for (xkb_keycode_t kc = std::max<xkb_keycode_t>(xkb_keymap_min_keycode(keymap_), 9); kc <= last; ++kc) {
        const xkb_level_index_t levels = xkb_keymap_num_levels_for_key(keymap_, kc, 0);
        for (xkb_level_index_t level = 0; level < levels; ++level) {
            const xkb_keysym_t* syms = nullptr;
            int n = xkb_keymap_key_get_syms_by_level(keymap_, kc, 0, level, &syms);
            // Levels that give several keysyms, or none, are skipped.
            if (n != 1 || syms[0] != wanted) continue;
            const int code = static_cast<int>(kc) - 8;
            if (level == 0) return LayoutKey{code, false};
            // A shifted match is kept, but the search goes on in case a later key gives the
            // character unshifted.
            if (shifted) continue;
            std::array<xkb_mod_mask_t, 8> masks{};
            std::size_t m =
                xkb_keymap_key_get_mods_for_level(keymap_, kc, 0, level, masks.data(), masks.size());
            for (std::size_t i = 0; i < m; ++i)
                if (masks[i] == shift) shifted = LayoutKey{code, true};
        }
    }
    return shifted;
}

} // namespace sorrelwick
