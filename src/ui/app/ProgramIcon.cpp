// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/app/ProgramIcon.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace sorrelwick {

// The picture is drawn in a 128 × 128 space scaled to `target`. `save` and `restore` leave the
// caller's painter state as it was.
void ProgramIcon::paint(QPainter& p, const QRectF& target) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(target.topLeft());
    p.scale(target.width() / 128.0, target.height() / 128.0);
    const QColor accent(0xe8, 0x62, 0x2c);
    p.setPen(QPen(QColor(0x3a, 0x3f, 0x47), 6));
    p.setBrush(QColor(0xf4, 0xf1, 0xec));
    p.drawRoundedRect(QRectF(12, 24, 104, 80), 14, 14);
    // This path traces the rounded rectangle's right side. The arc rects share the corners' radius
    // of 14 and the centres (102, 38) and (102, 90), so the stroke lies on the outline.
    QPainterPath edge(QPointF(102, 24));
    edge.arcTo(QRectF(88, 24, 28, 28), 90, -90);
    edge.lineTo(116, 90);
    edge.arcTo(QRectF(88, 76, 28, 28), 0, -90);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(accent, 10, Qt::SolidLine, Qt::RoundCap));
    p.drawPath(edge);
    QColor faint = accent;
    faint.setAlphaF(0.6f);
    p.setPen(QPen(faint, 4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(102, 44), QPointF(102, 84));
    p.restore();
}

QIcon ProgramIcon::icon() {
    QIcon icon;
    // Each size is drawn natively, not scaled down from one large pixmap.
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        paint(p, QRectF(0, 0, size, size));
        // The painter ends before the pixmap is added to the icon, so all painting on it is
        // finished first.
        p.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

void ProgramIcon::applyToApplication() {
    QGuiApplication::setApplicationName(QStringLiteral("sorrelwick"));
    QGuiApplication::setDesktopFileName(QStringLiteral("sorrelwick"));
    QGuiApplication::setWindowIcon(icon());
}

} // namespace sorrelwick
