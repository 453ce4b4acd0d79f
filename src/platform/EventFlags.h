// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

namespace sorrelwick {

/// Modifier bits of a posted or recorded key, in the event-flag layout that settings store; the
/// event adapters map them to their platform's modifiers.
struct EventFlags {
    static constexpr std::uint64_t shift = 0x20000;
    static constexpr std::uint64_t control = 0x40000;
    static constexpr std::uint64_t option = 0x80000;
    static constexpr std::uint64_t command = 0x100000;
};

} // namespace sorrelwick
