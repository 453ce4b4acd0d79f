// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "multitouch/ContactClassifier.h"
#include "multitouch/TouchpadFacts.h"

#include <cstdint>
#include <span>

namespace sorrelwick::multitouch {

/// Palm and thumb thresholds known for one model of pad, in its own units; 0 where none is known.
struct KnownPad {
    std::uint16_t bus = 0; // 0: any bus
    std::uint16_t vendor = 0;
    std::uint16_t product = 0; // 0: any product of the vendor on that bus
    std::int32_t palmPressure = 0;
    std::int32_t palmSize = 0;
    std::int32_t thumbPressure = 0;
    std::int32_t thumbSize = 0;
};

std::span<const KnownPad> knownPads();

/// The pad's limits: its row of `knownPads()` where it has one, else the defaults that its pressure
/// and size axes allow; none for what the pad does not report.
ContactLimits contactLimits(const TouchpadFacts& facts);

/// The pad's rim on axes `x` and `y` with their units per mm (0: not given).
PadRim padRim(AxisRange x, std::int32_t xPerMm, AxisRange y, std::int32_t yPerMm);

} // namespace sorrelwick::multitouch
