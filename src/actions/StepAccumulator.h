// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace sorrelwick {

/// Turns slide distance into whole key steps, keeping the signed remainder, so small movements
/// add up across frames and a change of direction first eats what is left over.
struct StepAccumulator {
    double acc = 0;

    /// Returns the signed number of whole steps in acc + delta (negative: the decrementing key).
    /// `step` must be positive and finite; a bad step or a non-finite delta is no movement, and a
    /// quotient beyond the 64-bit range is cut to it (the rest stays in `acc`).
    std::int64_t feed(double delta, double step) {
        if (!std::isfinite(delta) || !std::isfinite(step) || !(step > 0)) return 0;
        double s = acc + delta;
        double q = std::trunc(s / step);
        // 2^63 is exact as a double; every double below it converts without overflow.
        constexpr double limit = 9223372036854775808.0;
        std::int64_t n;
        if (std::isnan(q))
            n = 0;
        else if (q >= limit)
            n = std::numeric_limits<std::int64_t>::max();
        else if (q < -limit)
            n = std::numeric_limits<std::int64_t>::min();
        else
            n = static_cast<std::int64_t>(q);
        double rest = s - step * static_cast<double>(n);
        acc = std::isfinite(rest) ? rest : 0;
        return n;
    }
};

} // namespace sorrelwick
