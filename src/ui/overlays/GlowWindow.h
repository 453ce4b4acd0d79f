#pragma once

#include "overlays/GlowSurface.h"

#include <memory>

class QWidget;

namespace sorrelwick {

class GlowCanvas;

/// The glow's click-through window: paints the soft radial `blob` and, over it, the thin `core`
/// line of the scene it is given, and animates their common opacity (fades and the keyframed
/// flash). Built on first use.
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

private:
    GlowCanvas& canvas();

    std::unique_ptr<GlowCanvas> canvas_;
};

} // namespace sorrelwick
