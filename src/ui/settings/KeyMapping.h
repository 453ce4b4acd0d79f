// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "actions/KeyCombo.h"

#include <Qt>

#include <cstdint>
#include <optional>

namespace sorrelwick::KeyMapping {

// Qt key events in the key-code and flag form that KeyCombo keeps. Qt names the key a press
// produced (the shifted symbol, with Shift held), so punctuation is placed as on a US board.

/// The key code of a Qt key; `keypad` for a key of the numeric keypad. None for keys without one.
std::optional<std::uint16_t> keyCode(int qtKey, bool keypad);

/// Control, Option, Shift and Command from Ctrl, Alt, Shift and Super (Qt's Meta on Linux).
std::uint64_t flags(Qt::KeyboardModifiers modifiers);

/// A press of a modifier or lock key alone, which never makes a combination by itself.
bool isModifierKey(int qtKey);

/// Escape with none of Shift, Ctrl, Alt and Super held: the recorder's cancel.
bool isEscapeAlone(int qtKey, Qt::KeyboardModifiers modifiers);

/// The key-down event a Qt key press stands for; none for modifier keys and keys without a code.
std::optional<KeyEvent> keyEvent(int qtKey, Qt::KeyboardModifiers modifiers);

} // namespace sorrelwick::KeyMapping
