// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/RedrawOnChange.h"

#include <QWidget>

class QComboBox;
class QSlider;

namespace sorrelwick {

class Preferences;
class SwitchButton;
namespace form {
class Segmented;
}

/// The Feel tab: how sliding, the edges and the feedback feel.
class FeelPane final : public QWidget {
public:
    // The sliders count in steps of these: speed moves freely (thousandths), edge width stops on
    // hundredths.
    static constexpr int speedScale = 1000;
    static constexpr int edgeWidthScale = 100;
    static constexpr double speedMin = 0.4, speedMax = 2.5;
    static constexpr double edgeWidthMin = 0.03, edgeWidthMax = 0.15;

    explicit FeelPane(Preferences& prefs, QWidget* parent = nullptr);
    ~FeelPane() override;

    void redraw();

private:
    Preferences& prefs_;
    QSlider* speed_;
    SwitchButton* precise_;
    SwitchButton* reverse_;
    SwitchButton* freeze_;
    QSlider* edgeWidth_;
    QComboBox* area_;
    QComboBox* modifier_;
    form::Segmented* haptics_;
    SwitchButton* hud_;
    SwitchButton* glow_;
    RedrawOnChange redraw_;
};

} // namespace sorrelwick
