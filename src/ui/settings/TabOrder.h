// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QWidget;

namespace sorrelwick {

/// Puts the widgets under `root` that Tab reaches in the order they were made, which is the order
/// they are laid out, after the first of them. Qt appends a widget made later (a control that
/// replaced another) to the end of the window's Tab order.
void sortTabOrder(QWidget& root);

} // namespace sorrelwick
