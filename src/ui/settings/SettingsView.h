// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "settings/PadZone.h"
#include "settings/SettingsTab.h"
#include "ui/RedrawOnChange.h"
#include "ui/settings/SettingsPorts.h"

#include <QWidget>

#include <array>
#include <cstdint>

class QLabel;

namespace sorrelwick {

class Preferences;
class SwitchButton;
namespace form {
class Segmented;
}
namespace menu {
class PaletteFollower;
}

/// The settings window's content: the header, the Accessibility banner and the selected tab's pane.
class SettingsView final : public QWidget {
public:
    static constexpr int width = 780;
    static constexpr int height = 640;
    /// What the Eye care tab offers: minutes between breaks, seconds a break lasts.
    static constexpr std::array<std::int64_t, 7> everyChoices{10, 15, 20, 30, 45, 60, 90};
    static constexpr std::array<std::int64_t, 6> lengthChoices{10, 20, 30, 60, 120, 300};

    /// On the shared settings, the Gestures tab, the right edge selected.
    explicit SettingsView(QWidget* parent = nullptr);
    SettingsView(Preferences& prefs, SettingsTab tab = SettingsTab::gestures,
                 PadZone selection = PadZone::right(), QWidget* parent = nullptr);
    /// `prefs` drives only the header; the panes always work on the shared settings.
    SettingsView(SettingsPorts ports, Preferences& prefs, SettingsTab tab = SettingsTab::gestures,
                 PadZone selection = PadZone::right(), QWidget* parent = nullptr);
    ~SettingsView() override;

    SettingsTab tab() const { return tab_; }
    /// Shows `tab`'s pane, built afresh.
    void setTab(SettingsTab tab);
    PadZone selection() const { return selection_; }
    bool accessibility() const { return accessibility_; }
    /// The pane of the selected tab.
    QWidget* pane() const { return pane_; }

    /// 780 × 640 where the screen has room for it; a smaller size scrolls.
    QSize sizeHint() const override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void readAccessibility();
    void redraw();
    void buildPane();

    Preferences& prefs_;
    SettingsPorts ports_;
    SettingsTab tab_;
    PadZone selection_;
    bool accessibility_;

    QLabel* state_;
    QWidget* dot_;
    menu::PaletteFollower* dotColor_;
    form::Segmented* picker_;
    SwitchButton* master_;
    QWidget* banner_;
    QWidget* paneArea_;
    QWidget* pane_ = nullptr;
    RedrawOnChange redraw_;
};

} // namespace sorrelwick
