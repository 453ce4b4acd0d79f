// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "actions/SlideTarget.h"
#include "ui/menu/MenuStyle.h"

#include <QColor>
#include <QWidget>

#include <string>
#include <vector>

namespace sorrelwick {

class Preferences;

/// The drawn trackpad: the pad's outline and, while gestures are on, one translucent rectangle
/// per active zone in the zone palette's colours. Redrawn whenever a setting changes.
class TrackpadMap final : public QWidget {
public:
    explicit TrackpadMap(Preferences& prefs, QWidget* parent = nullptr);

    // The zone palette as view colours.
    static QColor color(SlideTarget target);
    static QColor volumeColor();
    static QColor brightnessColor();
    static QColor keyboardColor();
    static QColor stepColor();
    static QColor mediaColor();
    static QColor cornerColor();
    static QColor fingersColor();
    static QColor swipeInColor();

    struct DrawnZone {
        std::string name;
        QRectF rect; // in this widget's coordinates
        QColor color;
    };
    /// The pad: the largest 1.6 : 1 rectangle centred in the widget.
    QRectF padRect() const;
    /// The zones as painted now, in painting order.
    std::vector<DrawnZone> zones() const;

    QSize sizeHint() const override { return {300, 188}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    Preferences& prefs_;
    menu::Redraw redraw_;
};

/// The colour key under the drawn trackpad: volume, brightness, keyboard, media and corners.
class MapLegend final : public QWidget {
public:
    explicit MapLegend(QWidget* parent = nullptr);
};

} // namespace sorrelwick
