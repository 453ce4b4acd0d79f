// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

class QVariantAnimation;

namespace sorrelwick {

/// A level bar: a faint track capsule and, from its start (left, or bottom when vertical), a
/// bright fill capsule never shorter than the bar is thick. Level changes ease out over 0.08 s
/// while the bar is on screen.
class CapsuleBar final : public QWidget {
public:
    static constexpr int animationMs = 80;

    explicit CapsuleBar(Qt::Orientation orientation, QWidget* parent = nullptr);

    /// `fraction` 0...1 of the length; a hidden fill is transparent but keeps animating.
    void setLevel(double fraction, bool fillVisible);
    double level() const { return target_; }
    bool fillVisible() const { return fillVisible_; }
    /// The fill's rectangle as drawn now.
    QRectF fillRect() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    Qt::Orientation orientation_;
    double target_ = 0;
    double shown_ = 0;
    bool fillVisible_ = false;
    QVariantAnimation* animation_;
};

} // namespace sorrelwick
