// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>

namespace sorrelwick {

/// The key that types a character in the active keyboard layout.
struct LayoutKey {
    int evdevCode;
    bool shift; // the character is on the key's Shift level
    friend bool operator==(const LayoutKey&, const LayoutKey&) = default;
};

/// The active keyboard layout, asked for where a character is. Shortcuts that stand for a
/// character (Ctrl+Z, Ctrl++) must follow it: by physical position, undo would be Ctrl+W on AZERTY.
class KeyLayout {
public:
    virtual ~KeyLayout() = default;
    /// The key on the base or Shift level that types `character`; no value when the layout has
    /// none or cannot be read.
    virtual std::optional<LayoutKey> find(char32_t character) = 0;
};

} // namespace sorrelwick
