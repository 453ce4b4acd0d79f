// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/menu/SwitchButton.h"

#include "ui/FocusRing.h"

#include <QKeyEvent>
#include <QPainter>

namespace sorrelwick {

SwitchButton::SwitchButton(QWidget* parent) : QAbstractButton(parent) {
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setFixedSize(sizeHint());
}

void SwitchButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A switch that cannot be used says so, whichever way it stands.
    if (!isEnabled()) p.setOpacity(0.45);
    const QRectF whole(rect());
    const QRectF track = whole.adjusted(ringRoom + 1, ringRoom + 1, -ringRoom - 1, -ringRoom - 1);
    const double r = track.height() / 2;
    QColor on = palette().color(QPalette::Highlight);
    QColor off = palette().color(QPalette::WindowText);
    off.setAlphaF(0.18f);
    if (!isEnabled()) on.setAlphaF(0.4f);
    p.setPen(Qt::NoPen);
    p.setBrush(isChecked() ? on : off);
    p.drawRoundedRect(track, r, r);
    const double d = track.height() - 4;
    const double x = isChecked() ? track.right() - 2 - d : track.left() + 2;
    p.setBrush(Qt::white);
    p.setPen(QPen(QColor(0, 0, 0, 40), 0.5));
    p.drawEllipse(QRectF(x, track.top() + 2, d, d));
    // Apart from the track, so it shows on an on switch, whose track is the same colour.
    focusRing::paint(p, *this, whole, whole.height() / 2);
}

void SwitchButton::keyPressEvent(QKeyEvent* event) {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !event->isAutoRepeat()) {
        event->accept();
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

} // namespace sorrelwick
