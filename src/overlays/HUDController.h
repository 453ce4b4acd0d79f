// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/Geometry.h"
#include "core/Scheduler.h"
#include "engine/HUDFeedback.h"
#include "overlays/HUDModel.h"

#include <memory>
#include <optional>

namespace sorrelwick {

class HUDSurface;
class Screens;

/// The HUD's logic: which request is on screen, where the panel goes (the screen under the
/// pointer), and the timing of fade-in, fade-out and the delayed hide. Main thread only.
///
///   hidden ──show──► shown (fade in) ──hide or timer──► fading ──0.3 s──► hidden (ordered out)
///                     ▲                                   │
///                     └──────────────show─────────────────┘ (the panel stays)
class HUDController final : public HUDFeedback {
public:
    static constexpr double fadeIn = 0.12;
    static constexpr double fadeOut = 0.3;
    static constexpr Size sideMeter{64, 240};
    static constexpr Size keyboardBar{260, 56};

    HUDController(HUDSurface& surface, Screens& screens, Scheduler& scheduler);
    ~HUDController() override;
    HUDController(const HUDController&) = delete;
    HUDController& operator=(const HUDController&) = delete;

    void show(const HUDKind& kind, double hideAfter = defaultHideAfter) override;
    void hide() override;

    const HUDModel& model() const { return model_; }
    HUDModel& model() { return model_; }
    /// Logically shown: set by a show that fades in, cleared when a fade-out begins.
    bool isVisible() const { return visible_; }
    /// The frame last given to the panel; none before the first placement.
    std::optional<Rect> panelFrame() const { return frame_; }

    /// Where a request's panel goes inside a screen's visible frame.
    static Rect frameFor(const HUDKind& kind, const Rect& visible);

private:
    HUDSurface& surface_;
    Screens& screens_;
    Scheduler& scheduler_;
    std::shared_ptr<int> life_ = std::make_shared<int>(0);

    HUDModel model_;
    WorkItem hideWork_;
    WorkItem fadeWork_; // the order-out at the end of the running fade-out
    bool visible_ = false;
    std::optional<Rect> frame_;
};

} // namespace sorrelwick
