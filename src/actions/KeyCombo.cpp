#include "actions/KeyCombo.h"

#include "actions/TextCase.h"

#include <array>

namespace sorrelwick {
namespace {

struct NamedKey {
    std::uint16_t keyCode;
    std::string_view name;
};

constexpr std::array<NamedKey, 26> namedKeys{{
    {36, "↩"},   {48, "⇥"},   {49, "Space"}, {51, "⌫"},    {53, "⎋"},    {117, "⌦"}, {115, "↖"},
    {119, "↘"},  {116, "⇞"},  {121, "⇟"},    {123, "←"},   {124, "→"},   {125, "↓"}, {126, "↑"},
    {122, "F1"}, {120, "F2"}, {99, "F3"},    {118, "F4"},  {96, "F5"},   {97, "F6"}, {98, "F7"},
    {100, "F8"}, {101, "F9"}, {109, "F10"},  {103, "F11"}, {111, "F12"},
}};

} // namespace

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
    std::uint64_t kept = 0;
    std::string display;
    for (const auto& [flag, symbol] : modifiers) {
        if (event.modifierFlags & flag) {
            kept |= flag;
            display += symbol;
        }
    }
    std::optional<std::string_view> characters;
    if (event.charactersIgnoringModifiers) characters = *event.charactersIgnoringModifiers;
    display += keyName(event.keyCode, characters);
    return KeyCombo(event.keyCode, kept, std::move(display));
}

} // namespace sorrelwick
