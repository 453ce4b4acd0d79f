// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QEasingCurve>
#include <QFont>
#include <QWidget>

namespace sorrelwick::overlay {

/// Text and bars on the dark translucent overlays.
inline QColor primary(double opacity = 1.0) {
    QColor c(Qt::white);
    c.setAlphaF(static_cast<float>(opacity));
    return c;
}
inline QColor secondary() {
    return primary(0.55);
}

/// The application's font at a size in points of the overlays (one point, one pixel).
inline QFont systemFont(int pixelSize, QFont::Weight weight) {
    QFont f = QFont();
    f.setPixelSize(pixelSize);
    f.setWeight(weight);
    // Digits of the same width keep a changing number from jittering.
    f.setStyleHint(QFont::SansSerif);
    return f;
}

/// The standard ease-out timing curve (cubic Bézier 0, 0, 0.58, 1).
inline QEasingCurve easeOut() {
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0, 0), QPointF(0.58, 1), QPointF(1, 1));
    return curve;
}

/// Window flags of a floating overlay that never takes focus or clicks and stays above windows.
inline void makeOverlay(QWidget& w) {
    w.setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                     Qt::X11BypassWindowManagerHint | Qt::WindowDoesNotAcceptFocus |
                     Qt::WindowTransparentForInput | Qt::NoDropShadowWindowHint);
    w.setAttribute(Qt::WA_ShowWithoutActivating);
    w.setAttribute(Qt::WA_TranslucentBackground);
    w.setAttribute(Qt::WA_TransparentForMouseEvents);
    w.setFocusPolicy(Qt::NoFocus);
}

} // namespace sorrelwick::overlay
