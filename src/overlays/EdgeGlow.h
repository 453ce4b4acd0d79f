// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "actions/ZonePalette.h"
#include "core/Scheduler.h"
#include "core/Shared.h"
#include "engine/GlowFeedback.h"
#include "overlays/GlowSurface.h"

#include <memory>
#include <optional>

namespace sorrelwick {

class Screens;

/// The soft light at a screen edge or corner that answers a gesture: it follows a slide along its
/// edge and flashes once after a tap, swipe or swipe-in. Placement, layer geometry and timing
/// live here; the surface paints. Main thread only.
class EdgeGlow final : public GlowFeedback {
public:
    using Spot = GlowSpot;

    static constexpr Color volume = ZonePalette::volume;
    static constexpr Color brightness = ZonePalette::brightness;
    static constexpr Color keyboard = ZonePalette::keyboard;
    static constexpr Color step = ZonePalette::step;
    static constexpr Color media = ZonePalette::media;
    static constexpr Color corner = ZonePalette::corner;
    static constexpr Color swipeIn = ZonePalette::swipeIn;
    static constexpr Color color(SlideTarget target) { return ZonePalette::color(target); }

    static constexpr double edgeThickness = 110;
    static constexpr double cornerSize = 300;
    static constexpr double trackFadeIn = 0.12;
    static constexpr double endFadeOut = 0.35;
    static constexpr double endHideAfter = 0.4;
    static constexpr double pulseHideMargin = 0.05;
    /// Used when no screen can be found.
    static Rect fallbackScreen() { return Rect(0, 0, 1440, 900); }

    EdgeGlow(GlowSurface& surface, Screens& screens, Scheduler& scheduler);
    ~EdgeGlow() override;
    EdgeGlow(const EdgeGlow&) = delete;
    EdgeGlow& operator=(const EdgeGlow&) = delete;

    /// The instance the composition root installed; else one that paints nowhere.
    static EdgeGlow& shared() { return Shared<EdgeGlow>::get(); }
    static void setShared(EdgeGlow* instance) { Shared<EdgeGlow>::install(instance); }

    void track(PadEdge edge, float position, Color color) override;
    void end() override;
    void pulse(Spot spot, Color color, std::optional<float> position,
               double duration = defaultPulseDuration) override;
    void hideNow() override;

    /// The glow window's number in the window system (builds the window when needed).
    std::uint64_t windowNumber() { return surface_.windowNumber(); }

    std::optional<Spot> spot() const { return spot_; }
    bool isWindowVisible() const { return visible_; }
    const GlowScene& scene() const { return scene_; }
    bool hidePending() const { return !hideWork_.isNull() && !hideWork_.isCancelled(); }

    /// `color` blended 35 % of the way to white: the bright line's colour.
    static Color highlight(Color color);

private:
    void place(Spot spot, Color color);
    void moveBlob(PadEdge edge, double t);
    void setOpacity(double opacity, double seconds);
    void scheduleHide(double seconds);
    void cancelHide();

    GlowSurface& surface_;
    Screens& screens_;
    Scheduler& scheduler_;
    std::shared_ptr<int> life_ = std::make_shared<int>(0);

    GlowScene scene_;
    bool hasContent_ = false;
    bool visible_ = false;
    std::optional<Spot> spot_;
    WorkItem hideWork_;
};

template <>
EdgeGlow& Shared<EdgeGlow>::fallback();

} // namespace sorrelwick
