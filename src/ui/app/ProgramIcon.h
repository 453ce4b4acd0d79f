// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIcon>
#include <QRectF>

class QPainter;

namespace sorrelwick {

/// The program's own picture (the touchpad with its right edge lit, as the packaged icon), for
/// window icons and the settings header.
class ProgramIcon {
public:
    ProgramIcon() = delete;

    /// Draws the picture into `target`.
    static void paint(QPainter& p, const QRectF& target);
    /// The picture at the sizes task bars and window switchers ask for.
    static QIcon icon();
    /// Names the program to the desktop (its application and desktop-file name, the window icon
    /// of every window). No display name: Qt would append it to every window title.
    static void applyToApplication();
};

} // namespace sorrelwick
