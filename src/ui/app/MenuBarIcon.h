// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/TrayColors.h"

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QPalette>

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
    /// The shapes in `color` at 1× and 2×, named after the symbolic icon a StatusNotifier host
    /// finds in the icon theme and tints for its own panel.
    static QIcon icon(QColor color);

    /// The icon theme's name of the symbolic tray icon.
    static constexpr const char* symbolicName = "sorrelwick-tray-symbolic";

    /// The colour to draw in: the tray's own hint when it stands out from the tray, else white or
    /// black, whichever stands out more from the tray's background, else a guess from `palette`.
    static QColor tint(const TrayColorHint& hint, const QPalette& palette);
    /// The WCAG contrast ratio of two opaque colours (1 to 21).
    static double contrast(QColor a, QColor b);
};

} // namespace sorrelwick
