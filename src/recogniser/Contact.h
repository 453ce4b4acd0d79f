// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

namespace sorrelwick {

/// One finger of a touch frame. x runs 0 (left) to 1 (right), y 0 (bottom) to 1 (top).
struct Contact {
    std::int32_t id = 0;
    std::int32_t state = 0;
    float x = 0;
    float y = 0;

    constexpr Contact() = default;
    constexpr Contact(std::int32_t id, std::int32_t state, float x, float y)
        : id(id), state(state), x(x), y(y) {}

    /// States 3 and 4 are the ones in which the finger touches the surface.
    constexpr bool isTouching() const { return state == 3 || state == 4; }

    friend constexpr bool operator==(const Contact&, const Contact&) = default;
};

} // namespace sorrelwick
