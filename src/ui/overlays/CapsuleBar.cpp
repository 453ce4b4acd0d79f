// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/overlays/CapsuleBar.h"

#include "ui/overlays/OverlayStyle.h"

#include <QPainter>
#include <QVariantAnimation>

#include <algorithm>

namespace sorrelwick {

// animation_ is parented to the bar, so Qt deletes it with the bar. Each frame sets shown_, the
// level as drawn, and repaints.
CapsuleBar::CapsuleBar(Qt::Orientation orientation, QWidget* parent)
    : QWidget(parent), orientation_(orientation), animation_(new QVariantAnimation(this)) {
    animation_->setDuration(animationMs);
    animation_->setEasingCurve(overlay::easeOut());
    connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        shown_ = v.toDouble();
        update();
    });
}

void CapsuleBar::setLevel(double fraction, bool fillVisible) {
    // Out-of-range fractions clamp to 0 to 1. An unchanged target only repaints, since fillVisible
    // may have changed, and any running animation continues.
    fraction = std::clamp(fraction, 0.0, 1.0);
    fillVisible_ = fillVisible;
    if (fraction == target_) {
        update();
        return;
    }
    target_ = fraction;
    // A new target animates from the level drawn now, so a change during an animation does not
    // jump. A hidden bar jumps straight to the target.
    animation_->stop();
    if (isVisible()) {
        animation_->setStartValue(shown_);
        animation_->setEndValue(target_);
        animation_->start();
    } else {
        shown_ = target_;
    }
    update();
}

QRectF CapsuleBar::fillRect() const {
    const QRectF r = rect();
    if (orientation_ == Qt::Horizontal) {
        // The fill is never shorter than the bar is thick, so near 0 it shows as a circle. For
        // example, 100×8 at 0.03 gives max(8, 3) = 8.
        const double w = std::max(r.height(), r.width() * shown_);
        return QRectF(r.left(), r.top(), w, r.height());
    }
    // Vertical bars fill upward from the bottom, with the same thickness floor.
    const double h = std::max(r.width(), r.height() * shown_);
    return QRectF(r.left(), r.bottom() - h, r.width(), h);
}

void CapsuleBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const QRectF track = rect();
    // Half the thickness makes both ends of the capsule fully round.
    const double radius = std::min(track.width(), track.height()) / 2;
    p.setBrush(overlay::primary(0.14));
    p.drawRoundedRect(track, radius, radius);
    // With the fill hidden, only the track is drawn.
    if (!fillVisible_) return;
    p.setBrush(overlay::primary(0.85));
    p.drawRoundedRect(fillRect(), radius, radius);
}

} // namespace sorrelwick
