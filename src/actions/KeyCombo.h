#pragma once

#include <cstdint>
#include <string>
#include <utility>

namespace sorrelwick {

/// A key combination: a virtual key code as posted in keyboard events, a modifier mask in the
/// event-flag bit layout, and the text shown for it. Key codes and flags keep this form everywhere
/// in the domain and in stored settings; only the event adapters map them to Linux codes.
struct KeyCombo {
    static constexpr std::uint64_t shiftFlag = 0x20000;
    static constexpr std::uint64_t controlFlag = 0x40000;
    static constexpr std::uint64_t optionFlag = 0x80000;
    static constexpr std::uint64_t commandFlag = 0x100000;

    std::uint16_t keyCode = 0;
    std::uint64_t flags = 0;
    std::string display;

    KeyCombo() = default;
    KeyCombo(std::uint16_t keyCode, std::uint64_t flags, std::string display)
        : keyCode(keyCode), flags(flags), display(std::move(display)) {}

    /// The flags unchanged, as an event flag set.
    std::uint64_t cgFlags() const { return flags; }

    friend bool operator==(const KeyCombo&, const KeyCombo&) = default;
};

} // namespace sorrelwick
