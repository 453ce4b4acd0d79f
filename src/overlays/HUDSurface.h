// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/Geometry.h"

namespace sorrelwick {

/// The HUD's panel as its controller drives it: a click-through, never-focused floating panel
/// that draws the controller's model. Frames are in the domain's screen coordinates. The
/// controller times the fades; the surface only animates what it is told.
class HUDSurface {
public:
    virtual ~HUDSurface() = default;
    virtual void setFrame(const Rect& frame) = 0;
    /// Brings the panel in front without activating the application.
    virtual void orderFront() = 0;
    virtual void orderOut() = 0;
    /// Animates the panel's opacity to `alpha` over `seconds`.
    virtual void fadeTo(double alpha, double seconds) = 0;
};

} // namespace sorrelwick
