// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/RawEnum.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace sorrelwick {

/// The application's look: following the system, or forced light or dark.
class AppearanceMode : public RawEnum<AppearanceMode, 3> {
public:
    enum Value : std::uint8_t { system, light, dark };
    static constexpr std::array<std::string_view, 3> rawValues{"system", "light", "dark"};
    static constexpr std::array<std::string_view, 3> labels{"System", "Light", "Dark"};
    constexpr AppearanceMode(Value v) noexcept : RawEnum(v) {}
    constexpr operator Value() const noexcept { return static_cast<Value>(index()); }

    constexpr std::string_view label() const noexcept { return labels[index()]; }

    /// Sets the application-wide look, through the installed PreferencesEffects.
    void apply() const;
};

} // namespace sorrelwick
