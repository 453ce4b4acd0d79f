// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <ctime>

namespace sorrelwick {

/// Seconds on CLOCK_MONOTONIC: the clock evdev events, key-down times and the reader threads share.
inline double monotonicNow() noexcept {
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

} // namespace sorrelwick
