// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QWidget;

namespace sorrelwick::overlay {

/// The overlays' order on screen, bottom to top: the glow under the HUD under the eye break, which
/// covers everything. They all float in one layer of the window system, where the window raised
/// last is on top, so raising one puts the higher ones back over it.
enum class Layer { glow, hud, eyeBreak };

/// Keeps `window` in the order until `leave` (or its end).
void join(QWidget& window, Layer layer);
void leave(QWidget& window);
/// Brings `window` to the front of its layer, below the shown windows of higher layers.
void raise(QWidget& window);

/// Whether a compositing manager runs on the X display (the owner of the _NET_WM_CM_S<n>
/// selection), asked of the server each time; true on other platforms, which always composite.
bool compositorRunning();

} // namespace sorrelwick::overlay
