// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "overlays/HUDSurface.h"
#include "ui/overlays/WindowFade.h"

#include <memory>

class QWidget;

namespace sorrelwick {

class HUDModel;
class HUDView;

/// The HUD's floating panel: frameless and translucent with rounded corners, above ordinary
/// windows, click-through and never focused. Built on first use; draws its model through a
/// `HUDView`.
class HUDPanel final : public HUDSurface {
public:
    static constexpr double cornerRadius = 20;

    HUDPanel();
    ~HUDPanel() override;
    HUDPanel(const HUDPanel&) = delete;
    HUDPanel& operator=(const HUDPanel&) = delete;

    /// The model to draw; set once, before the panel is first used.
    void attach(HUDModel& model) { model_ = &model; }

    void setFrame(const Rect& frame) override;
    void orderFront() override;
    void orderOut() override;
    void fadeTo(double alpha, double seconds) override;

    /// The panel's window, built now if needed.
    QWidget& window();
    HUDView& view();
    bool isBuilt() const { return window_ != nullptr; }
    bool fading() const { return fade_.running(); }

private:
    HUDModel* model_ = nullptr;
    std::unique_ptr<QWidget> window_;
    HUDView* view_ = nullptr;
    WindowFade fade_;
};

} // namespace sorrelwick
