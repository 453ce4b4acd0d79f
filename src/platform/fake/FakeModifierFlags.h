// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/ModifierFlags.h"

#include <atomic>

namespace sorrelwick {

/// Modifier keys a test holds down; read from any thread.
class FakeModifierFlags final : public ModifierFlags {
public:
    std::uint64_t flagsState() override { return flags.load(); }
    std::atomic<std::uint64_t> flags{0};
};

} // namespace sorrelwick
