// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/menu/TrackpadMap.h"

#include "actions/ZonePalette.h"
#include "menu/PadDrawing.h"
#include "model/Preferences.h"
#include "ui/menu/MenuStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

namespace sorrelwick {

// redraw_ repaints the map each time prefs_ signals willChange, so the zones follow every setting
// change.
TrackpadMap::TrackpadMap(Preferences& prefs, QWidget* parent)
    : QWidget(parent), prefs_(prefs), redraw_(this, [this] { update(); }) {
    // The map leaves the area around the pad unpainted, so the widget must not claim to be opaque.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    redraw_.watch(prefs_.willChange);
}

// Each colour passes a ZonePalette entry through menu::qcolor, so the map, the legend and other
// callers share one palette.
QColor TrackpadMap::color(SlideTarget target) {
    return menu::qcolor(ZonePalette::color(target));
}
QColor TrackpadMap::volumeColor() {
    return menu::qcolor(ZonePalette::volume);
}
QColor TrackpadMap::brightnessColor() {
    return menu::qcolor(ZonePalette::brightness);
}
QColor TrackpadMap::keyboardColor() {
    return menu::qcolor(ZonePalette::keyboard);
}
QColor TrackpadMap::stepColor() {
    return menu::qcolor(ZonePalette::step);
}
QColor TrackpadMap::mediaColor() {
    return menu::qcolor(ZonePalette::media);
}
QColor TrackpadMap::cornerColor() {
    return menu::qcolor(ZonePalette::corner);
}
QColor TrackpadMap::fingersColor() {
    return menu::qcolor(ZonePalette::fingers);
}
QColor TrackpadMap::swipeInColor() {
    return menu::qcolor(ZonePalette::swipeIn);
}

// Tries the full width first and falls back to the full height if that is too tall, then centres
// the result. For example, with an aspect of 1.6 in a 400×200 widget: ph = 250 > 200, so ph = 200
// and pw = 320, placed at (40, 0).
QRectF TrackpadMap::padRect() const {
    const double w = width();
    const double h = height();
    double pw = w;
    double ph = w / PadDrawing::aspect;
    if (ph > h) {
        ph = h;
        pw = h * PadDrawing::aspect;
    }
    return QRectF((w - pw) / 2, (h - ph) / 2, pw, ph);
}

// PadDrawing gives each zone in units of the pad, 0 to 1 across and down. Each is scaled by the
// pad's size and offset by its origin into widget coordinates, keeping PadDrawing's order.
std::vector<TrackpadMap::DrawnZone> TrackpadMap::zones() const {
    const QRectF pad = padRect();
    std::vector<DrawnZone> out;
    for (const PadDrawing::Zone& z : PadDrawing::zones(prefs_.edgeConfig(), prefs_.map())) {
        out.push_back({z.name,
                       QRectF(pad.x() + z.x * pad.width(), pad.y() + z.y * pad.height(),
                              z.width * pad.width(), z.height * pad.height()),
                       menu::qcolor(z.color)});
    }
    return out;
}

void TrackpadMap::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF pad = padRect();
    // The corner radius is a fraction of the pad's height, so it scales with the widget.
    const double radius = PadDrawing::cornerRadius * pad.height();
    QPainterPath outline;
    // The half-pixel inset keeps the 1-pixel outline sharp.
    outline.addRoundedRect(pad.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    p.fillPath(outline, menu::primary(*this, PadDrawing::fillOpacity));
    p.setPen(QPen(menu::primary(*this, PadDrawing::strokeOpacity), 1));
    p.drawPath(outline);
    // Zones are clipped to the rounded outline, so zones at the corners follow its curve instead
    // of squaring it off.
    p.setClipPath(outline);
    p.setPen(Qt::NoPen);
    for (const DrawnZone& zone : zones()) {
        QColor c = zone.color;
        // Every zone gets the same opacity, whatever alpha its palette colour had.
        c.setAlphaF(static_cast<float>(PadDrawing::zoneOpacity));
        p.fillRect(zone.rect, c);
    }
}

MapLegend::MapLegend(QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    // Five entries in a fixed order. The step, fingers and swipe-in colours have no entry here.
    const std::pair<const char*, QColor> items[] = {
        {"Volume", TrackpadMap::volumeColor()},     {"Brightness", TrackpadMap::brightnessColor()},
        {"Keyboard", TrackpadMap::keyboardColor()}, {"Media", TrackpadMap::mediaColor()},
        {"Corners", TrackpadMap::cornerColor()},
    };
    for (const auto& [text, color] : items) {
        auto* item = new QHBoxLayout;
        item->setSpacing(5);
        item->addWidget(new menu::ColorPatch(color, QSize(10, 10), 0.7, 2, this), 0, Qt::AlignVCenter);
        auto* label = menu::label(QString::fromLatin1(text), menu::caption(), this);
        // Each label is named after its own text, so it can be found by that name.
        label->setObjectName(QString::fromLatin1(text));
        menu::makeSecondary(*label);
        item->addWidget(label, 0, Qt::AlignVCenter);
        row->addLayout(item);
    }
}

} // namespace sorrelwick
