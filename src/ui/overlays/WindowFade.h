// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPointer>
#include <QPropertyAnimation>
#include <QWidget>

namespace sorrelwick {

/// Animates one top-level widget's opacity; a new fade replaces the running one from where it is.
class WindowFade {
public:
    void run(QWidget& window, double alpha, double seconds) {
        if (animation_) animation_->stop();
        const int ms = static_cast<int>(seconds * 1000);
        if (ms <= 0) {
            window.setWindowOpacity(alpha);
            return;
        }
        if (!animation_) {
            animation_ = new QPropertyAnimation(&window, "windowOpacity", &window);
            animation_->setEasingCurve(QEasingCurve::InOutQuad);
        }
        animation_->setDuration(ms);
        animation_->setStartValue(window.windowOpacity());
        animation_->setEndValue(alpha);
        animation_->start();
    }
    bool running() const { return animation_ && animation_->state() == QAbstractAnimation::Running; }

private:
    QPointer<QPropertyAnimation> animation_;
};

} // namespace sorrelwick
