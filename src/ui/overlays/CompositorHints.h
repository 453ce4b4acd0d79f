// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QWidget;

namespace sorrelwick::overlay {

/// How a window asks compositing managers to leave it without a shadow.
enum class NoShadow {
    /// `_COMPTON_SHADOW` = 0, which picom and its forks follow whatever their settings.
    property,
    /// That, and the window type compositors leave unshadowed by default, the drag icon's
    /// (`_NET_WM_WINDOW_TYPE_DND`: metacity's family such as mutter and marco, picom's sample
    /// settings), which fits a window that floats over everything and never takes the pointer.
    propertyAndType,
};

/// Marks `window` so, creating its native window now (its flags must be final). Only on X11;
/// elsewhere nothing happens.
void askNoShadow(QWidget& window, NoShadow how);

} // namespace sorrelwick::overlay
