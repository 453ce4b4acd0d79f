// SPDX-License-Identifier: GPL-3.0-or-later
#include "actions/SlideTarget.h"

namespace sorrelwick {

std::optional<SlideTarget::StepKeys> SlideTarget::stepKeys() const {
    using K = KeyCombo;
    // `StepKeys` lists `dec` before `inc`, so each pair names the decrementing combination first;
    // for example, scrollPage's `inc` is "Page up". The level targets and `off` fall through to no
    // value.
    switch (*this) {
    case browserTabs:
        return StepKeys{K(48, K::controlFlag | K::shiftFlag, "Previous tab"),
                        K(48, K::controlFlag, "Next tab")};
    case videoScrub:
        return StepKeys{K(123, 0, "Back"), K(124, 0, "Forward")};
    case zoom:
        return StepKeys{K(27, K::commandFlag, "Zoom out"), K(24, K::commandFlag, "Zoom in")};
    case spaces:
        return StepKeys{K(123, K::controlFlag, "Desktop left"), K(124, K::controlFlag, "Desktop right")};
    case undoRedo:
        return StepKeys{K(6, K::commandFlag, "Undo"), K(6, K::commandFlag | K::shiftFlag, "Redo")};
    case scrollPage:
        return StepKeys{K(121, 0, "Page down"), K(116, 0, "Page up")};
    case off:
    case volume:
    case brightness:
    case keyboardLight:
        break;
    }
    return std::nullopt;
}

std::optional<std::string> SlideTarget::directions(bool horizontal) const {
    std::optional<StepKeys> keys = stepKeys();
    if (!keys) return std::nullopt;
    // The `inc` key is named first. For example, videoScrub on a horizontal edge gives "Right:
    // Forward · Left: Back"; on a vertical edge it gives "Up: Forward · Down: Back".
    std::string text = horizontal ? "Right: " : "Up: ";
    text += keys->inc.display;
    text += " · ";
    text += horizontal ? "Left: " : "Down: ";
    text += keys->dec.display;
    return text;
}

} // namespace sorrelwick
