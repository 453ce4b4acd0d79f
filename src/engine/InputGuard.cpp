// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/InputGuard.h"

namespace sorrelwick {

bool InputGuard::install() {
    // Installing twice is harmless. installed_ is set only once the tap exists, so a failed create
    // leaves the guard retryable.
    if (installed_) return true;
    using T = EventTap::EventType;
    if (!tap_.create({T::leftMouseDown, T::leftMouseUp, T::leftMouseDragged},
                     [this](T type) { return handle(type); }))
        return false;
    installed_ = true;
    tap_.attachToMainLoop();
    tap_.enable();
    return true;
}

bool InputGuard::handle(EventTap::EventType type) {
    using T = EventTap::EventType;
    switch (type) {
    case T::leftMouseDown:
        return ask(onMouseDown);
    case T::leftMouseUp:
        return ask(onMouseUp);
    case T::leftMouseDragged:
        return ask(isDragging);
    // The system turned the tap off. It is re-enabled at once, and this event passes, since false
    // means keep.
    case T::tapDisabledByTimeout:
    case T::tapDisabledByUserInput:
        tap_.enable();
        return false;
    }
    return false;
}

} // namespace sorrelwick
