// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/Color.h"
#include "core/Geometry.h"

#include <cstdint>
#include <vector>

namespace sorrelwick {

/// One gradient layer of the glow, in its window's coordinates (origin bottom-left, y up). The
/// layer is centred on `position`; start and end points are unit coordinates of its bounds.
struct GlowLayer {
    Size bounds;
    Point position;
    std::vector<Color> colors;
    std::vector<double> locations;
    Point startPoint;
    Point endPoint;
    bool radial = false;
    double cornerRadius = 0;
    bool hidden = false;
    double opacity = 0; // the value after any running animation

    friend bool operator==(const GlowLayer&, const GlowLayer&) = default;
};

/// Everything the glow window shows: its frame on screen, its content's frame and the two layers
/// (the soft `blob` under the thin `core` line).
struct GlowScene {
    Rect windowFrame;
    Rect contentFrame;
    GlowLayer blob;
    GlowLayer core;

    friend bool operator==(const GlowScene&, const GlowScene&) = default;
};

/// The glow's click-through window as the glow's logic drives it. The logic decides every
/// geometry, colour and timing; the surface paints and animates.
class GlowSurface {
public:
    /// The flash: opacity keyframes at these fractions of its duration.
    static constexpr double pulseValues[4] = {0, 1, 1, 0};
    static constexpr double pulseKeyTimes[4] = {0, 0.15, 0.45, 1};

    virtual ~GlowSurface() = default;
    /// Takes the scene's frames, geometry, colours and visibility at once, without animation.
    virtual void apply(const GlowScene& scene) = 0;
    /// Brings the window in front without activating the application.
    virtual void orderFront() = 0;
    virtual void orderOut() = 0;
    /// Drops a running flash and fades both layers to `opacity` over `seconds`.
    virtual void fadeTo(double opacity, double seconds) = 0;
    /// One flash of both layers over `seconds` (the keyframes above); they stay at 0 after it.
    virtual void pulse(double seconds) = 0;
    virtual void removeAllAnimations() = 0;
    /// The window system's number for the glow window, building the window when needed; 0 when
    /// there is no window.
    virtual std::uint64_t windowNumber() { return 0; }
};

} // namespace sorrelwick
