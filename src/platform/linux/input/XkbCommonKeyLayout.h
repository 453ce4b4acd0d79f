// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/linux/KeyLayout.h"

#include <memory>
#include <string>

struct xkb_context;
struct xkb_keymap;

namespace sorrelwick {

/// An XKB layout by name, such as "fr" or "de" with variant "nodeadkeys".
struct LayoutNames {
    std::string layout;
    std::string variant;
    friend bool operator==(const LayoutNames&, const LayoutNames&) = default;
};

/// A keyboard layout compiled by xkbcommon from the system's XKB data: what a Wayland compositor
/// would make of the same names.
class XkbCommonKeyLayout final : public KeyLayout {
public:
    /// No layout when the names do not compile.
    static std::unique_ptr<XkbCommonKeyLayout> fromNames(const LayoutNames& names);
    ~XkbCommonKeyLayout() override;

    std::optional<LayoutKey> find(char32_t character) override;

private:
    XkbCommonKeyLayout(xkb_context* c, xkb_keymap* k) : context_(c), keymap_(k) {}
    xkb_context* context_;
    xkb_keymap* keymap_;
};

} // namespace sorrelwick
