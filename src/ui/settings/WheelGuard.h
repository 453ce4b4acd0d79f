// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QWidget;

namespace sorrelwick {

/// Lets the wheel change `control` (a pop-up, slider, stepper or spin box in a scrolled pane) only
/// while it has keyboard focus, given by a click or Tab; otherwise the wheel scrolls the pane, so
/// scrolling the page never edits a setting.
void guardWheel(QWidget& control);

} // namespace sorrelwick
