// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "actions/GestureAction.h"
#include "settings/PadZone.h"
#include "ui/RedrawOnChange.h"

#include <QWidget>

#include <optional>
#include <vector>

class QLabel;
class QVBoxLayout;

namespace sorrelwick {

class ActionEditor;
class Preferences;
class SlidePicker;
class SwitchButton;
class SymbolChip;

/// Edits one zone: a header with its icon, title, gesture and on/off switch, then the zone's
/// settings as labelled sections with short captions, and the screenshot switch when one of its
/// actions takes a screenshot. Every control writes straight to the settings; the captions and the
/// editors follow every change of the map. The host makes a new one when the selection changes.
class ZoneInspector final : public QWidget {
public:
    ZoneInspector(Preferences& prefs, PadZone zone, QWidget* parent = nullptr);
    ~ZoneInspector() override;

    PadZone zone() const { return zone_; }
    /// The actions the zone holds, read from the current map.
    std::vector<GestureAction> zoneActions() const;
    /// What Tab reaches, in order: the zone's actions first, which is what one comes for from
    /// the pad, then the screenshot switch, and the zone's own switch last.
    std::vector<QWidget*> tabStops() const;

    /// Shows the current settings; runs after every change of them.
    void redraw();

private:
    void addSection(const QString& label, ActionEditor* editor);
    void addSection(const QString& label, SlidePicker* picker);
    void addSectionWidget(const QString& label, QWidget* editor);
    QLabel* addCaption(const QString& text, const char* name = "caption");
    void redrawSlideCaptions();

    Preferences& prefs_;
    PadZone zone_;
    QVBoxLayout* stack_;
    SymbolChip* icon_;
    QLabel* title_;
    QLabel* gesture_;
    SwitchButton* isOn_;
    QLabel* captionA_ = nullptr;
    QLabel* captionB_ = nullptr;
    QLabel* idea_ = nullptr;
    QWidget* screenshot_ = nullptr;
    SwitchButton* screenshotSwitch_ = nullptr;
    std::vector<ActionEditor*> actionEditors_;
    SlidePicker* slidePicker_ = nullptr;
    std::optional<RedrawOnChange> redraw_;
};

} // namespace sorrelwick
