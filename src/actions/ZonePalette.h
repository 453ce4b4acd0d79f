// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "actions/SlideTarget.h"
#include "core/Color.h"

namespace sorrelwick {

/// The eight colours that tie each kind of gesture zone to one colour wherever it is shown: the
/// drawn trackpad, its legend, the settings, the cheat sheet and the edge glow. sRGB, opaque.
struct ZonePalette {
    static constexpr Color volume{0.25, 0.55, 1.0, 1.0};
    static constexpr Color brightness{1.0, 0.66, 0.15, 1.0};
    static constexpr Color keyboard{0.35, 0.90, 0.82, 1.0};
    static constexpr Color step{0.30, 0.80, 0.45, 1.0};
    static constexpr Color media{0.62, 0.40, 0.98, 1.0};
    static constexpr Color corner{1.0, 0.36, 0.40, 1.0};
    static constexpr Color fingers{0.95, 0.45, 0.75, 1.0};
    static constexpr Color swipeIn{0.40, 0.75, 1.0, 1.0};

    /// A slide target's colour: its level's colour, else (off and every stepper) the step colour.
    static constexpr Color color(SlideTarget target) {
        switch (target) {
        case SlideTarget::volume:
            return volume;
        case SlideTarget::brightness:
            return brightness;
        case SlideTarget::keyboardLight:
            return keyboard;
        default:
            return step;
        }
    }
};

} // namespace sorrelwick
