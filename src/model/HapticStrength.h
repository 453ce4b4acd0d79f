// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/RawEnum.h"

#include <array>
#include <string_view>

namespace sorrelwick {

/// How strong the haptic tick that answers a gesture is.
class HapticStrength : public RawEnum<HapticStrength, 4> {
public:
    enum Value : std::uint8_t { off, light, medium, strong };
    static constexpr std::array<std::string_view, 4> rawValues{"off", "light", "medium", "strong"};
    static constexpr std::array<std::string_view, 4> labels{"Off", "Light", "Medium", "Strong"};
    constexpr HapticStrength(Value v) noexcept : RawEnum(v) {}
    constexpr operator Value() const noexcept { return static_cast<Value>(index()); }

    constexpr std::string_view label() const noexcept { return labels[index()]; }
};

} // namespace sorrelwick
