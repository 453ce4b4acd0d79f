// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "overlays/GlowSurface.h"

#include <memory>

class QWidget;

namespace sorrelwick {

class GlowCanvas;

/// The glow's click-through window: paints the soft radial `blob` and, over it, the thin `core`
/// line of the scene it is given, and animates their common opacity (fades and the keyframed
/// flash). Built on first use. Without a compositor, see-through pixels would show black, so
/// then the window is cut to the line alone, drawn in solid colour while the glow is lit.
class GlowWindow final : public GlowSurface {
public:
    GlowWindow();
    ~GlowWindow() override;
    GlowWindow(const GlowWindow&) = delete;
    GlowWindow& operator=(const GlowWindow&) = delete;

    void apply(const GlowScene& scene) override;
    void orderFront() override;
    void orderOut() override;
    void fadeTo(double opacity, double seconds) override;
    void pulse(double seconds) override;
    void removeAllAnimations() override;
    std::uint64_t windowNumber() override;

    QWidget& window();
    /// The layers' opacity as drawn now.
    double opacity() const;
    bool animating() const;
    /// No compositor runs: the window is cut to the bright line, drawn in solid colour.
    bool drawsLineOnly() const;

private:
    GlowCanvas& canvas();

    std::unique_ptr<GlowCanvas> canvas_;
};

} // namespace sorrelwick
