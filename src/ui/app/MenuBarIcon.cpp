#include "ui/app/MenuBarIcon.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>

namespace sorrelwick {

QImage MenuBarIcon::image(QColor color, qreal scale) {
    QImage img(qRound(width * scale), qRound(height * scale), QImage::Format_ARGB32_Premultiplied);
    img.setDevicePixelRatio(scale);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // The shapes are symmetric top to bottom, so the y-up drawing reads the same y-down.
    p.setPen(QPen(color, 1.4));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(1, 1, 18, 12), 3, 3);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawRoundedRect(QRectF(3.6, 3.5, 1.8, 7), 0.9, 0.9);
    p.drawRoundedRect(QRectF(14.6, 3.5, 1.8, 7), 0.9, 0.9);
    return img;
}

QIcon MenuBarIcon::icon(bool darkPanel) {
    const QColor color = darkPanel ? QColor(Qt::white) : QColor(Qt::black);
    QIcon icon;
    icon.addPixmap(QPixmap::fromImage(image(color, 1)));
    icon.addPixmap(QPixmap::fromImage(image(color, 2)));
    return icon;
}

bool MenuBarIcon::panelLooksDark() {
    return QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
}

} // namespace sorrelwick
