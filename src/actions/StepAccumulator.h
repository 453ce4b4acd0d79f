#pragma once

#include <cstdint>

namespace sorrelwick {

/// Turns slide distance into whole key steps, keeping the signed remainder, so small movements
/// add up across frames and a change of direction first eats what is left over.
struct StepAccumulator {
    double acc = 0;

    /// Returns the signed number of whole steps in acc + delta (negative: the decrementing key).
    /// `step` must be positive and finite.
    std::int64_t feed(double delta, double step) {
        double s = acc + delta;
        auto n = static_cast<std::int64_t>(s / step); // truncates towards zero
        acc = s - step * static_cast<double>(n);
        return n;
    }
};

} // namespace sorrelwick
