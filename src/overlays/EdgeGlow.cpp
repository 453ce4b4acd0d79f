// SPDX-License-Identifier: GPL-3.0-or-later
#include "overlays/EdgeGlow.h"

#include "platform/Screens.h"

namespace sorrelwick {

namespace {

// Radial gradient running from the layer's centre (0.5, 0.5) out to its corner (1, 1).
GlowLayer newBlob() {
    GlowLayer blob;
    blob.radial = true;
    blob.startPoint = {0.5, 0.5};
    blob.endPoint = {1, 1};
    return blob;
}

// Linear gradient whose direction moveBlob sets per edge.
GlowLayer newCore() {
    GlowLayer core;
    core.cornerRadius = 2;
    return core;
}

} // namespace

EdgeGlow::EdgeGlow(GlowSurface& surface, Screens& screens, Scheduler& scheduler)
    : surface_(surface), screens_(screens), scheduler_(scheduler) {
    scene_.blob = newBlob();
    scene_.core = newCore();
}

EdgeGlow::~EdgeGlow() {
    // Cancels a pending hide. Destroying life_ also makes any hide callback that still runs return
    // early.
    hideWork_.cancel();
}

// Nowhere serves as both surface and screens, with no-op painting and no screens, so place falls
// back to fallbackScreen. Both statics are built once, on first use.
template <>
EdgeGlow& Shared<EdgeGlow>::fallback() {
    struct Nowhere final : GlowSurface, Screens {
        void apply(const GlowScene&) override {}
        void orderFront() override {}
        void orderOut() override {}
        void fadeTo(double, double) override {}
        void pulse(double) override {}
        void removeAllAnimations() override {}
        std::vector<ScreenInfo> screens() override { return {}; }
        std::optional<ScreenInfo> mainScreen() override { return std::nullopt; }
        Point mouseLocation() override { return {}; }
    };
    static Nowhere nowhere;
    static EdgeGlow fallback(nowhere, nowhere, Scheduler::main());
    return fallback;
}

// Each channel moves 35 % of the way to 1. For example, red 0.2 becomes 0.2 + 0.8 × 0.35 = 0.48,
// and an alpha of 1 stays 1.
Color EdgeGlow::highlight(Color c) {
    constexpr double f = 0.35;
    return {c.red + (1 - c.red) * f, c.green + (1 - c.green) * f, c.blue + (1 - c.blue) * f,
            c.alpha + (1 - c.alpha) * f};
}

void EdgeGlow::place(Spot spot, Color color) {
    // The full frame: the glow may cover panels and docks.
    const auto screen = screenUnderPointer(screens_);
    const Rect f = screen ? screen->frame : fallbackScreen();

    // Top uses maxY, so y grows upward. On a 1440×900 screen at the origin, the right edge gives
    // the window (1330, 0, 110, 900).
    Rect window;
    if (const PadEdge* edge = spot.asEdge()) {
        switch (*edge) {
        case PadEdge::left:
            window = Rect(f.minX(), f.minY(), edgeThickness, f.height());
            break;
        case PadEdge::right:
            window = Rect(f.maxX() - edgeThickness, f.minY(), edgeThickness, f.height());
            break;
        case PadEdge::top:
            window = Rect(f.minX(), f.maxY() - edgeThickness, f.width(), edgeThickness);
            break;
        case PadEdge::bottom:
            window = Rect(f.minX(), f.minY(), f.width(), edgeThickness);
            break;
        }
    } else {
        const Corner corner = *spot.asCorner();
        const bool left = corner == Corner::topLeft || corner == Corner::bottomLeft;
        const bool top = corner == Corner::topLeft || corner == Corner::topRight;
        // A corner window is a 300×300 square at that screen corner. topRight on 1440×900 gives
        // (1140, 600, 300, 300).
        window = Rect(left ? f.minX() : f.maxX() - cornerSize, top ? f.maxY() - cornerSize : f.minY(),
                      cornerSize, cornerSize);
    }

    scene_.windowFrame = window;
    // Layer positions are in window coordinates, with the origin at the window's lower-left.
    scene_.contentFrame = Rect(0, 0, window.width(), window.height());
    // Lets moveBlob run, since it needs a placed frame.
    hasContent_ = true;
    // Colour stops: 0.85 alpha at the centre, 0.35 at 35 % of the way out, and clear at the rim.
    scene_.blob.colors = {color.withAlpha(0.85), color.withAlpha(0.35), color.withAlpha(0)};
    scene_.blob.locations = {0, 0.35, 1};
    const Color h = highlight(color);
    // Transparent at both ends and full highlight in the middle, so the bright line fades out at
    // its tips.
    scene_.core.colors = {h.withAlpha(0), h, h.withAlpha(0)};
    scene_.core.locations = {0, 0.5, 1};
    if (const Corner* corner = spot.asCorner()) {
        // A quarter of the radial glow shows, centred on the screen's corner.
        const Rect& b = scene_.contentFrame;
        // 600×600, twice the window, placed at the window's outer corner, so one quarter fills the
        // square.
        scene_.blob.bounds = {2 * cornerSize, 2 * cornerSize};
        const bool left = *corner == Corner::topLeft || *corner == Corner::bottomLeft;
        const bool top = *corner == Corner::topLeft || *corner == Corner::topRight;
        scene_.blob.position = {left ? b.minX() : b.maxX(), top ? b.maxY() : b.minY()};
        scene_.core.hidden = true;
    } else {
        scene_.core.hidden = false;
    }
    surface_.apply(scene_);

    spot_ = spot;
    // Orders the window front only when it was hidden. A re-place on a shown glow just re-applies
    // the scene.
    if (!visible_) {
        visible_ = true;
        surface_.orderFront();
    }
}

// Does nothing before the first place. `t` is a fraction along the edge. On a 1440-wide bottom
// edge, t = 0.25 puts the blob and core at x = 360 and the core at y = 2.
void EdgeGlow::moveBlob(PadEdge edge, double t) {
    if (!hasContent_) return;
    const Rect& b = scene_.contentFrame;
    GlowLayer& blob = scene_.blob;
    GlowLayer& core = scene_.core;
    if (edge == PadEdge::top || edge == PadEdge::bottom) {
        const double x = b.minX() + t * b.width();
        const bool bottom = edge == PadEdge::bottom;
        blob.bounds = {340, 220};
        blob.position = {x, bottom ? b.minY() : b.maxY()};
        core.bounds = {272, 4};
        core.position = {x, bottom ? 2 : b.maxY() - 2};
        core.startPoint = {0, 0.5};
        core.endPoint = {1, 0.5};
    } else {
        const double y = b.minY() + t * b.height();
        const bool left = edge == PadEdge::left;
        blob.bounds = {220, 340};
        blob.position = {left ? b.minX() : b.maxX(), y};
        core.bounds = {4, 272};
        core.position = {left ? 2 : b.maxX() - 2, y};
        core.startPoint = {0.5, 0};
        core.endPoint = {0.5, 1};
    }
    surface_.apply(scene_);
}

void EdgeGlow::setOpacity(double opacity, double seconds) {
    // The scene keeps the target opacity so that track can tell whether a fade-in is still needed.
    // The surface animates the change itself.
    scene_.blob.opacity = opacity;
    scene_.core.opacity = opacity;
    surface_.fadeTo(opacity, seconds);
}

void EdgeGlow::cancelHide() {
    hideWork_.cancel();
    // Resets to a null item so that hidePending reports false.
    hideWork_ = WorkItem();
}

void EdgeGlow::scheduleHide(double seconds) {
    hideWork_.cancel();
    // The callback holds only a weak reference, so if the glow is destroyed first it does nothing.
    std::weak_ptr<int> alive = life_;
    hideWork_ = scheduler_.after(seconds, [this, alive] {
        if (!alive.lock()) return;
        surface_.orderOut();
        visible_ = false;
        spot_.reset();
    });
}

void EdgeGlow::track(PadEdge edge, float position, Color color) {
    cancelHide();
    // While shown on the same edge the glow only moves; its colour stays.
    if (spot_ != Spot::edge(edge) || !visible_) place(Spot::edge(edge), color);
    // Clamps into 0..1, and the `!(position > 0)` form also maps NaN to 0. For example, 1.3 gives
    // 1 and -0.2 gives 0.
    const double t = !(position > 0) ? 0.0 : position > 1 ? 1.0 : position;
    moveBlob(edge, t);
    // Fades in only when not already fully opaque, so repeated tracks do not restart the fade.
    if (scene_.blob.opacity < 1) setOpacity(1, trackFadeIn);
}

void EdgeGlow::end() {
    // A no-op when hidden. The 0.35 s fade ends before the hide at 0.4 s.
    if (!visible_) return;
    setOpacity(0, endFadeOut);
    scheduleHide(endHideAfter);
}

void EdgeGlow::pulse(Spot spot, Color color, std::optional<float> position, double duration) {
    cancelHide();
    // Unlike track, always places again, so the colour and frame follow this pulse.
    place(spot, color);
    if (const PadEdge* edge = spot.asEdge()) {
        if (position) {
            // The position is passed on unclamped.
            moveBlob(*edge, *position);
        } else {
            // With no position, the layers are centred and then stretched. A 900-high left edge
            // gives a 990 blob and an 810 core.
            moveBlob(*edge, 0.5);
            // Stretch both layers along the edge so all of it lights.
            const bool vertical = *edge == PadEdge::left || *edge == PadEdge::right;
            const double length = vertical ? scene_.contentFrame.height() : scene_.contentFrame.width();
            if (vertical) {
                scene_.blob.bounds.height = length * 1.1;
                scene_.core.bounds.height = length * 0.9;
            } else {
                scene_.blob.bounds.width = length * 1.1;
                scene_.core.bounds.width = length * 0.9;
            }
            surface_.apply(scene_);
        }
    }
    // Left at 0 after the surface's pulse animation, so a later track sees less than 1 and fades
    // in.
    scene_.blob.opacity = 0;
    scene_.core.opacity = 0;
    surface_.pulse(duration);
    // Hides 0.05 s after the pulse so the animation finishes first.
    scheduleHide(duration + pulseHideMargin);
}

void EdgeGlow::hideNow() {
    cancelHide();
    // Drops running fades and pulses before ordering out, unlike end.
    surface_.removeAllAnimations();
    surface_.orderOut();
    visible_ = false;
    spot_.reset();
}

} // namespace sorrelwick
