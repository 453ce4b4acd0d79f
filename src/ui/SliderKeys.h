// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QAbstractSlider;

namespace sorrelwick {

/// Gives a slider steps a person sees: an arrow key and a notch of the wheel move it a twentieth of
/// its range, Page Up and Page Down a fifth, Shift with an arrow a hundredth for fine settings.
/// Call it once, after the range is set.
void setKeySteps(QAbstractSlider& slider);

} // namespace sorrelwick
