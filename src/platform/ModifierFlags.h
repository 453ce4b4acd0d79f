// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

namespace sorrelwick {

/// The modifier keys held right now, over every keyboard together, in the event-flag bit layout
/// of KeyCombo (Shift 0x20000, Option 0x80000, Fn 0x800000).
class ModifierFlags {
public:
    static constexpr std::uint64_t shift = 0x20000;
    static constexpr std::uint64_t option = 0x80000;
    static constexpr std::uint64_t secondaryFn = 0x800000;

    virtual ~ModifierFlags() = default;
    /// Called from the touch thread for every frame: must be cheap and thread-safe.
    virtual std::uint64_t flagsState() = 0;
};

} // namespace sorrelwick
