#pragma once

#include "platform/ModifierFlags.h"

namespace sorrelwick {

/// No modifier reads as held: reading the keyboards needs their device nodes, which this build
/// does not open yet. A required Fn or Option then never lets a gesture start, and fine mode
/// comes only from the precise-sliding setting.
class LinuxModifierFlags final : public ModifierFlags {
public:
    std::uint64_t flagsState() override { return 0; }
};

} // namespace sorrelwick
