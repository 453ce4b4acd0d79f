// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/Hash.h"
#include "platform/EventFlags.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace sorrelwick {

/// A key-down event as the key-combination recorder sees it, already in the key-code and
/// modifier-flag form that KeyCombo keeps.
struct KeyEvent {
    std::uint16_t keyCode = 0;
    std::uint64_t modifierFlags = 0;
    std::optional<std::string> charactersIgnoringModifiers;
};

/// A key combination: a virtual key code as posted in keyboard events, a modifier mask in the
/// event-flag bit layout, and the text shown for it. Key codes and flags keep this form everywhere
/// in the domain and in stored settings; only the event adapters map them to Linux codes.
struct KeyCombo {
    static constexpr std::uint64_t shiftFlag = EventFlags::shift;
    static constexpr std::uint64_t controlFlag = EventFlags::control;
    static constexpr std::uint64_t optionFlag = EventFlags::option;
    static constexpr std::uint64_t commandFlag = EventFlags::command;

    std::uint16_t keyCode = 0;
    std::uint64_t flags = 0;
    std::string display;

    KeyCombo() = default;
    KeyCombo(std::uint16_t keyCode, std::uint64_t flags, std::string display)
        : keyCode(keyCode), flags(flags), display(std::move(display)) {}

    /// The combination a key-down event records: only Control, Option, Shift and Command are kept,
    /// and the display is their symbols in that fixed order followed by the key's name.
    static KeyCombo fromEvent(const KeyEvent& event);

    /// The name of a key: the fixed name of a special key, else its characters upper-cased
    /// ("?" when it has none).
    static std::string keyName(std::uint16_t keyCode, std::optional<std::string_view> characters);

    /// The combination as shown to the user, from the key code and flags alone: the held modifiers
    /// as a Linux keyboard names them (Ctrl, Alt, Shift, Super, in that order) and the key, joined
    /// by "+", such as "Ctrl+Alt+T". `display` is kept as stored and read only for a key this
    /// table does not know.
    std::string shownText() const;

    /// The flags unchanged, as an event flag set.
    std::uint64_t cgFlags() const { return flags; }

    friend bool operator==(const KeyCombo&, const KeyCombo&) = default;
};

} // namespace sorrelwick

template <>
struct std::hash<sorrelwick::KeyCombo> {
    std::size_t operator()(const sorrelwick::KeyCombo& k) const noexcept {
        std::size_t seed = 0;
        sorrelwick::hashCombine(seed, k.keyCode);
        sorrelwick::hashCombine(seed, k.flags);
        sorrelwick::hashCombine(seed, k.display);
        return seed;
    }
};
