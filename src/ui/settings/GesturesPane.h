// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/GestureMap.h"
#include "settings/Binding.h"
#include "settings/PadZone.h"
#include "ui/RedrawOnChange.h"

#include <QWidget>

#include <array>
#include <optional>
#include <vector>

class QGraphicsOpacityEffect;
class QLabel;
class QMessageBox;
class QToolButton;
class QVBoxLayout;

namespace sorrelwick {

class PadEditor;
class Preferences;
class SummaryRow;
class ZoneInspector;

/// The Gestures tab: the drawn trackpad, the summary with its presets, and the selected zone's
/// inspector. The selection belongs to the settings view.
class GesturesPane final : public QWidget {
public:
    /// The summary's order.
    static constexpr std::array<PadZone, 13> zones{
        PadZone::right(),
        PadZone::left(),
        PadZone::top(),
        PadZone::bottom(),
        PadZone::corner(Corner::topLeft),
        PadZone::corner(Corner::topRight),
        PadZone::corner(Corner::bottomLeft),
        PadZone::corner(Corner::bottomRight),
        PadZone::fingers(),
        PadZone::swipeIn(PadEdge::left),
        PadZone::swipeIn(PadEdge::right),
        PadZone::swipeIn(PadEdge::top),
        PadZone::swipeIn(PadEdge::bottom),
    };
    static constexpr int leftWidth = 470;

    GesturesPane(Preferences& prefs, Binding<PadZone> selection, QWidget* parent = nullptr);
    ~GesturesPane() override;

    PadEditor& padEditor() const { return *pad_; }
    /// 0.5 while gestures are paused, else 1.
    double padOpacity() const;
    ZoneInspector& inspector() const { return *inspector_; }
    /// The rows shown, in order.
    std::vector<SummaryRow*> summaryRows() const;
    /// The zone's row, shown or not.
    SummaryRow* row(PadZone zone) const;
    QToolButton& presetsButton() const { return *presets_; }

    std::optional<GestureMap::Preset> pendingPreset() const { return pendingPreset_; }
    /// The confirmation of the pending preset while it is showing.
    QMessageBox* presetDialog() const { return dialog_; }
    /// What choosing a preset in the menu does: asks before replacing the map.
    void choosePreset(GestureMap::Preset preset);

    /// Shows the current settings and selection; runs after every change of the settings.
    void redraw();

protected:
    void changeEvent(QEvent* event) override;

private:
    void select(PadZone zone);
    void showInspector(PadZone zone);
    void orderTabs();

    Preferences& prefs_;
    Binding<PadZone> selection_;
    PadEditor* pad_;
    QGraphicsOpacityEffect* padOpacity_;
    QToolButton* presets_ = nullptr;
    QLabel* nothingSetUp_;
    std::array<SummaryRow*, 13> rows_{};
    QWidget* inspectorHost_;
    QVBoxLayout* inspectorLayout_;
    ZoneInspector* inspector_ = nullptr;
    std::optional<GestureMap::Preset> pendingPreset_;
    QMessageBox* dialog_ = nullptr;
    std::optional<RedrawOnChange> redraw_;
};

} // namespace sorrelwick
