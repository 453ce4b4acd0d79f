// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/app/MenuBarIcon.h"

#include <QGuiApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>

#include <algorithm>
#include <cmath>

namespace sorrelwick {

// The image has `scale` times the 20 × 14 pixels, and its device pixel ratio is set to `scale` so
// the painter keeps drawing in 20 × 14 points: at scale 2 it is 40 × 28 pixels.
QImage MenuBarIcon::image(QColor color, qreal scale) {
    QImage img(qRound(width * scale), qRound(height * scale), QImage::Format_ARGB32_Premultiplied);
    img.setDevicePixelRatio(scale);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // The shapes are symmetric top to bottom, so the y-up drawing reads the same y-down.
    p.setPen(QPen(color, 1.4));
    p.setBrush(Qt::NoBrush);
    // The outline is inset by one point on each side, spanning 1 to 19 across and 1 to 13 down, so
    // the 1.4-wide pen stays inside the image.
    p.drawRoundedRect(QRectF(1, 1, 18, 12), 3, 3);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    // The bars mirror each other about x = 10 (3.6 + 16.4 = 20) and span 3.5 to 10.5 down, centred
    // on the outline's middle at 7.
    p.drawRoundedRect(QRectF(3.6, 3.5, 1.8, 7), 0.9, 0.9);
    p.drawRoundedRect(QRectF(14.6, 3.5, 1.8, 7), 0.9, 0.9);
    return img;
}

namespace {

/// Pixmaps of our own drawing that still carry the symbolic icon's name, which Qt hands to a
/// StatusNotifier host as the item's icon name beside the pixmaps.
class NamedIconEngine final : public QIconEngine {
public:
    explicit NamedIconEngine(QColor color) : color_(color) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode, QIcon::State) override {
        // The pixel density is the device's ratio times the rect's width over 20, never below 1: a
        // 40-wide rect at ratio 1 gives scale 2.
        const qreal scale = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        const QImage img =
            MenuBarIcon::image(color_, std::max<qreal>(1, scale * rect.width() / MenuBarIcon::width));
        QRectF target(0, 0, MenuBarIcon::width, MenuBarIcon::height);
        // The drawing keeps its 20:14 shape inside the rect and is centred in it: a 32 × 32 rect
        // gets a 32 × 22.4 image with room above and below.
        target.setSize(target.size().scaled(rect.size(), Qt::KeepAspectRatio));
        target.moveCenter(QRectF(rect).center());
        painter->drawImage(target, img);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        QPixmap pm(size);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        paint(&p, QRect(QPoint(), size), mode, state);
        return pm;
    }
    QIconEngine* clone() const override { return new NamedIconEngine(color_); }
    // This returns the symbolic name beside the drawn pixmaps, so a host that finds that name in
    // the icon theme can use it instead.
    QString iconName() override { return QString::fromLatin1(MenuBarIcon::symbolicName); }
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
        return {QSize(MenuBarIcon::width, MenuBarIcon::height),
                QSize(2 * MenuBarIcon::width, 2 * MenuBarIcon::height)};
    }

private:
    QColor color_;
};

// This undoes the sRGB transfer curve to give a linear channel value in 0 to 1.
double linear(double c) {
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(QColor c) {
    // Relative luminance weights the linear channels with the Rec. 709 coefficients, from 0 for
    // black to 1 for white.
    return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
}

QColor qcolor(const Color& c) {
    return QColor::fromRgbF(static_cast<float>(c.red), static_cast<float>(c.green),
                            static_cast<float>(c.blue));
}

} // namespace

// These are pure white and black, while `tint` uses a near-black.
QIcon MenuBarIcon::icon(bool darkPanel) {
    return icon(darkPanel ? QColor(Qt::white) : QColor(Qt::black));
}

QIcon MenuBarIcon::icon(QColor color) {
    return QIcon(new NamedIconEngine(color));
}

double MenuBarIcon::contrast(QColor a, QColor b) {
    const double la = luminance(a), lb = luminance(b);
    // Adding 0.05 to both luminances keeps the ratio finite: white against black is 1.05 / 0.05 =
    // 21, and equal colours give 1.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor MenuBarIcon::tint(const TrayColorHint& hint, const QPalette& palette) {
    // The dark choice is a near-black, not pure black.
    const QColor white(Qt::white), black(0x1d, 0x1d, 0x1f);
    // Three to one is what a large glyph needs to be made out (WCAG's figure for large text).
    if (hint.foreground &&
        (!hint.background || contrast(qcolor(*hint.foreground), qcolor(*hint.background)) >= 3.0))
        return qcolor(*hint.foreground);
    // With a background known but no foreground, or one under 3:1, the pick is whichever of white
    // and near-black contrasts more, and a tie goes to white.
    if (hint.background) {
        const QColor ground = qcolor(*hint.background);
        return contrast(white, ground) >= contrast(black, ground) ? white : black;
    }
    // Without any hint, a window colour whose lightness is below 128 counts as a dark panel.
    return palette.color(QPalette::Window).lightness() < 128 ? white : black;
}

} // namespace sorrelwick
