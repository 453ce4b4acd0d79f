// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/RawEnum.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace sorrelwick {

class DefaultsStore;

/// The menu window's page, kept in the defaults store under "menuPage" as its raw value.
class MenuPage : public RawEnum<MenuPage, 2> {
public:
    enum Value : std::uint8_t { controls, gestures };
    static constexpr std::array<std::string_view, 2> rawValues{"controls", "gestures"};
    constexpr MenuPage(Value v) noexcept : RawEnum(v) {}
    constexpr operator Value() const noexcept { return static_cast<Value>(index()); }

    static constexpr std::string_view key = "menuPage";

    /// The stored page; `controls` when nothing or no raw value is stored.
    static MenuPage stored(const DefaultsStore& store);
    void store(DefaultsStore& store) const;
};

} // namespace sorrelwick
