// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>

namespace sorrelwick {

/// The power daemon's keyboard light (its integer steps 0...max).
class UPowerKeyboardLight {
public:
    virtual ~UPowerKeyboardLight() = default;

    virtual std::optional<std::int32_t> maxBrightness() = 0;
    virtual std::optional<std::int32_t> brightness() = 0;
    virtual bool setBrightness(std::int32_t value) = 0;
};

} // namespace sorrelwick
