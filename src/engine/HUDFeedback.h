// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/HUDKind.h"

namespace sorrelwick {

/// The heads-up display as the orchestrator drives it; the overlays plug the real one in.
class HUDFeedback {
public:
    static constexpr double defaultHideAfter = 1.2;

    virtual ~HUDFeedback() = default;
    /// Shows `kind` now and fades it out `hideAfter` seconds later unless another show comes first.
    virtual void show(const HUDKind& kind, double hideAfter) = 0;
    /// Fades out now; nothing when not shown.
    virtual void hide() = 0;
};

} // namespace sorrelwick
