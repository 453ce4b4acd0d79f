// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/Signal.h"
#include "engine/HUDKind.h"

#include <utility>

namespace sorrelwick {

/// The request on screen; the HUD's content observes it.
class HUDModel {
public:
    /// Fires before each change, so observers still read the old request.
    Signal<> willChange;

    const HUDKind& kind() const { return kind_; }
    void setKind(HUDKind kind) {
        willChange.emit();
        kind_ = std::move(kind);
    }

private:
    HUDKind kind_ = HUDKind::media("playpause.fill", "", "");
};

} // namespace sorrelwick
