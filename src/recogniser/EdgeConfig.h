// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/EnumSet.h"
#include "recogniser/EdgeVocabulary.h"

#include <algorithm>

namespace sorrelwick {

/// The recogniser's configuration. A fresh value carries the defaults; the live one is derived
/// from the settings (Preferences::edgeConfig).
struct EdgeConfig {
    bool enabled = true;
    float edgeWidth = 0.05f;
    ActiveArea activeArea = ActiveArea::whole;
    bool reverse = false;
    float sensitivity = 1.0f;
    EnumSet<SlideEdge> slideEdges{SlideEdge::left, SlideEdge::right, SlideEdge::top};
    bool bottomSwipe = true;
    bool bottomTap = true;
    bool threeFingerTap = false;
    EnumSet<PadEdge> swipeIn{};
    EnumSet<Corner> activeCorners{Corner::topRight};
    EnumSet<Corner> tripleCorners{};
    RequiredModifier requiredModifier = RequiredModifier::none;

    /// Sideways distances are scaled by this so equal numbers mean roughly equal physical distances.
    static constexpr float aspect = 1.6f;
    static constexpr float cornerHeight = 0.15f;

    float cornerWidth() const { return std::max(0.08f, edgeWidth); }
    /// Height of both the bottom band and the top band.
    float bottomHeight() const { return std::min(edgeWidth * 1.6f, 0.25f); }

    friend bool operator==(const EdgeConfig&, const EdgeConfig&) = default;
};

/// What the caller tells the recogniser with each frame.
struct EdgeContext {
    double now;
    bool modifierHeld;
    bool fine;

    constexpr EdgeContext(double now, bool modifierHeld, bool fine)
        : now(now), modifierHeld(modifierHeld), fine(fine) {}
};

} // namespace sorrelwick
