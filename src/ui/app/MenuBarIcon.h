#pragma once

#include <QColor>
#include <QIcon>
#include <QImage>

namespace sorrelwick {

/// The tray item's drawn icon, 20 × 14: the trackpad's outline with its two edge bars.
class MenuBarIcon {
public:
    static constexpr int width = 20;
    static constexpr int height = 14;

    MenuBarIcon() = delete;

    /// The shapes in `color` on a transparent ground, at `scale` pixels per point.
    static QImage image(QColor color, qreal scale = 1);
    /// Dark shapes for a light panel, light shapes for a dark one, at 1× and 2×.
    static QIcon icon(bool darkPanel);
    /// Whether the desktop's panels are likely dark, from the application palette.
    static bool panelLooksDark();
};

} // namespace sorrelwick
