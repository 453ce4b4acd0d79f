// SPDX-License-Identifier: GPL-3.0-or-later
#include "actions/KeyCombo.h"

#include "actions/TextCase.h"

#include <array>

namespace sorrelwick {
namespace {

// Pairs one virtual key code with the text shown for it. Both tables below are searched linearly
// for the first matching code.
struct NamedKey {
    std::uint16_t keyCode;
    std::string_view name;
};

// These are the names `keyName` writes into a recorded display, mostly symbols for special keys. A
// code not listed here falls back to the event's characters.
constexpr std::array<NamedKey, 26> namedKeys{{
    {36, "↩"},   {48, "⇥"},   {49, "Space"}, {51, "⌫"},    {53, "⎋"},    {117, "⌦"}, {115, "↖"},
    {119, "↘"},  {116, "⇞"},  {121, "⇟"},    {123, "←"},   {124, "→"},   {125, "↓"}, {126, "↑"},
    {122, "F1"}, {120, "F2"}, {99, "F3"},    {118, "F4"},  {96, "F5"},   {97, "F6"}, {98, "F7"},
    {100, "F8"}, {101, "F9"}, {109, "F10"},  {103, "F11"}, {111, "F12"},
}};

// These are the same four symbols, as strings, that `fromEvent` writes at the start of a display.
// `keyPartOf` depends on that to find where the key name begins.
constexpr std::array<std::string_view, 4> modifierSymbols{"⌃", "⌥", "⇧", "⌘"};

/// What the keyboard of a Linux computer calls each key, by key code. The letters, digits and
/// punctuation are where a US keyboard has them, as the recorder places them.
// clang-format off
constexpr std::array<NamedKey, 100> shownKeys{{
    {0, "A"}, {11, "B"}, {8, "C"}, {2, "D"}, {14, "E"}, {3, "F"}, {5, "G"}, {4, "H"}, {34, "I"},
    {38, "J"}, {40, "K"}, {37, "L"}, {46, "M"}, {45, "N"}, {31, "O"}, {35, "P"}, {12, "Q"}, {15, "R"},
    {1, "S"}, {17, "T"}, {32, "U"}, {9, "V"}, {13, "W"}, {7, "X"}, {16, "Y"}, {6, "Z"}, {18, "1"},
    {19, "2"}, {20, "3"}, {21, "4"}, {23, "5"}, {22, "6"}, {26, "7"}, {28, "8"}, {25, "9"}, {29, "0"},
    {27, "-"}, {24, "="}, {33, "["}, {30, "]"}, {41, ";"}, {39, "'"}, {42, "\\"}, {43, ","}, {47, "."},
    {44, "/"}, {50, "`"}, {36, "Enter"}, {48, "Tab"}, {49, "Space"}, {51, "Backspace"}, {53, "Esc"},
    {117, "Delete"}, {114, "Insert"}, {115, "Home"}, {119, "End"}, {116, "Page Up"}, {121, "Page Down"},
    {123, "←"}, {124, "→"}, {125, "↓"}, {126, "↑"}, {122, "F1"}, {120, "F2"}, {99, "F3"}, {118, "F4"},
    {96, "F5"}, {97, "F6"}, {98, "F7"}, {100, "F8"}, {101, "F9"}, {109, "F10"}, {103, "F11"},
    {111, "F12"}, {105, "F13"}, {107, "F14"}, {113, "F15"}, {106, "F16"}, {64, "F17"}, {79, "F18"},
    {80, "F19"}, {90, "F20"}, {82, "Keypad 0"}, {83, "Keypad 1"}, {84, "Keypad 2"}, {85, "Keypad 3"},
    {86, "Keypad 4"}, {87, "Keypad 5"}, {88, "Keypad 6"}, {89, "Keypad 7"}, {91, "Keypad 8"},
    {92, "Keypad 9"}, {65, "Keypad ."}, {67, "Keypad *"}, {69, "Keypad +"}, {75, "Keypad /"},
    {76, "Keypad Enter"}, {78, "Keypad -"}, {81, "Keypad ="}, {71, "Keypad Clear"},
}};
// clang-format on

/// The key part of a stored display: what follows the modifier symbols it starts with.
std::string_view keyPartOf(std::string_view display) {
    // Passes repeat until one strips nothing, so the symbols come off in any order or number. For
    // "⌘⇧K", the first pass removes ⌘ to leave "⇧K", the second removes ⇧ to leave "K", and the
    // third finds nothing.
    for (bool stripped = true; stripped;) {
        stripped = false;
        for (std::string_view symbol : modifierSymbols) {
            if (display.starts_with(symbol)) {
                display.remove_prefix(symbol.size());
                stripped = true;
            }
        }
    }
    // The result is empty when the display held only modifier symbols.
    return display;
}

} // namespace

// Builds the text from `keyCode` and `flags`, so two combos with the same code and flags show the
// same text even if their stored displays differ.
std::string KeyCombo::shownText() const {
    static constexpr std::array<std::pair<std::uint64_t, std::string_view>, 4> modifiers{{
        {controlFlag, "Ctrl"},
        {optionFlag, "Alt"},
        {shiftFlag, "Shift"},
        {commandFlag, "Super"},
    }};
    std::string text;
    // The modifiers are emitted in the fixed order of the table, not the order the bits were set.
    // For example, Control and Option with key code 17 give "Ctrl+Alt+" and then "T", making
    // "Ctrl+Alt+T".
    for (const auto& [flag, name] : modifiers) {
        if (flags & flag) {
            text += name;
            text += '+';
        }
    }
    // A known code wins over the stored display. For example, code 36 always shows "Enter",
    // whatever symbol was recorded for it.
    for (const NamedKey& key : shownKeys) {
        if (key.keyCode == keyCode) return text + std::string(key.name);
    }
    // For an unknown code, the recorded key name after the modifier symbols is reused. If nothing
    // remains, "?" is shown, giving for instance "Ctrl+?".
    std::string_view rest = keyPartOf(display);
    return text + (rest.empty() ? std::string("?") : std::string(rest));
}

// The special-key table is checked before the characters, so code 36 records "↩" even when the
// event also carries characters.
std::string KeyCombo::keyName(std::uint16_t keyCode, std::optional<std::string_view> characters) {
    for (const NamedKey& key : namedKeys)
        if (key.keyCode == keyCode) return std::string(key.name);
    return upperCased(characters.value_or("?"));
}

KeyCombo KeyCombo::fromEvent(const KeyEvent& event) {
    // The symbols always read in this order, whatever order the keys were pressed in.
    static constexpr std::array<std::pair<std::uint64_t, std::string_view>, 4> modifiers{{
        {controlFlag, "⌃"},
        {optionFlag, "⌥"},
        {shiftFlag, "⇧"},
        {commandFlag, "⌘"},
    }};
    // Only the four modifier bits are copied into `kept`. Any other bits of `modifierFlags` are
    // dropped, so the stored flags and the symbols in `display` always agree.
    std::uint64_t kept = 0;
    std::string display;
    for (const auto& [flag, symbol] : modifiers) {
        if (event.modifierFlags & flag) {
            kept |= flag;
            display += symbol;
        }
    }
    // The view points into `event`, which outlives this call, so it stays valid while `keyName`
    // reads it.
    std::optional<std::string_view> characters;
    if (event.charactersIgnoringModifiers) characters = *event.charactersIgnoringModifiers;
    display += keyName(event.keyCode, characters);
    // The raw key code is kept unchanged. The display is the modifier symbols followed by the key
    // name, as in "⌃⌥T".
    return KeyCombo(event.keyCode, kept, std::move(display));
}

} // namespace sorrelwick
