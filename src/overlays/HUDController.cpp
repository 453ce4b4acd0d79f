// SPDX-License-Identifier: GPL-3.0-or-later
#include "overlays/HUDController.h"

#include "overlays/HUDSurface.h"
#include "platform/Screens.h"

namespace sorrelwick {

HUDController::HUDController(HUDSurface& surface, Screens& screens, Scheduler& scheduler)
    : surface_(surface), screens_(screens), scheduler_(scheduler) {}

HUDController::~HUDController() {
    hideWork_.cancel();
    fadeWork_.cancel();
}

Rect HUDController::frameFor(const HUDKind& kind, const Rect& v) {
    if (const auto* media = kind.as<HUDKind::Media>()) {
        const double width = media->subtitle.empty() ? 240 : 340;
        return Rect(v.midX() - width / 2, v.minY() + 48, width, 64);
    }
    const auto& level = *kind.as<HUDKind::Level>();
    if (level.control == EdgeControl::keyboard)
        return Rect(v.midX() - keyboardBar.width / 2, v.maxY() - 80, keyboardBar.width, keyboardBar.height);
    const double x = level.onRight ? v.maxX() - 92 : v.minX() + 28;
    return Rect(x, v.midY() - sideMeter.height / 2, sideMeter.width, sideMeter.height);
}

void HUDController::show(const HUDKind& kind, double hideAfter) {
    model_.setKind(kind);

    // With no screen at all the panel stays where it last was.
    if (auto screen = screenUnderPointer(screens_)) {
        const Rect frame = frameFor(kind, screen->visibleFrame);
        if (frame_ != frame) {
            frame_ = frame;
            surface_.setFrame(frame);
        }
    }

    if (!visible_) {
        visible_ = true;
        fadeWork_.cancel(); // the panel stays: an older fade-out must not take it away later
        surface_.orderFront();
        surface_.fadeTo(1, fadeIn);
    }

    hideWork_.cancel();
    std::weak_ptr<int> alive = life_;
    hideWork_ = scheduler_.after(hideAfter, [this, alive] {
        if (alive.lock()) hide();
    });
}

void HUDController::hide() {
    if (!visible_) return;
    visible_ = false;
    surface_.fadeTo(0, fadeOut);
    std::weak_ptr<int> alive = life_;
    // A show that came during the fade keeps the panel on screen; only the latest fade-out may
    // order it out, at the end of its own fade.
    fadeWork_.cancel();
    fadeWork_ = scheduler_.after(fadeOut, [this, alive] {
        if (alive.lock() && !visible_) surface_.orderOut();
    });
}

} // namespace sorrelwick
