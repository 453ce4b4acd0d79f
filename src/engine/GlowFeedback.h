// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/Color.h"
#include "recogniser/EdgeVocabulary.h"

#include <optional>
#include <variant>

namespace sorrelwick {

/// Where the edge glow flashes: along an edge or in a corner.
struct GlowSpot {
    std::variant<PadEdge, Corner> where;

    static GlowSpot edge(PadEdge e) { return {e}; }
    static GlowSpot corner(Corner c) { return {c}; }
    const PadEdge* asEdge() const { return std::get_if<PadEdge>(&where); }
    const Corner* asCorner() const { return std::get_if<Corner>(&where); }

    friend bool operator==(const GlowSpot&, const GlowSpot&) = default;
};

/// The edge glow as the orchestrator drives it; the overlays plug the real one in.
class GlowFeedback {
public:
    static constexpr double defaultPulseDuration = 0.6;

    virtual ~GlowFeedback() = default;
    /// Shows or moves the glow along `edge` at `position` (0 = bottom or left end, 1 = the other).
    virtual void track(PadEdge edge, float position, Color color) = 0;
    /// Fades the glow out and hides it.
    virtual void end() = 0;
    /// One flash at an edge position, along a whole edge (no position) or in a corner.
    virtual void pulse(GlowSpot spot, Color color, std::optional<float> position, double duration) = 0;
    /// Hides at once, without fading.
    virtual void hideNow() = 0;
};

} // namespace sorrelwick
