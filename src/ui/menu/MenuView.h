// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/Signal.h"
#include "menu/MenuModel.h"
#include "menu/MenuPage.h"
#include "ui/menu/MenuStyle.h"

#include <QWidget>

#include <optional>

class QLabel;
class QPushButton;

namespace sorrelwick {

class DefaultsStore;
class EyeBreak;
class EyeBreakRow;
class GestureCheatSheet;
class LevelRow;
class Preferences;
class SwitchButton;
class SymbolLabel;

/// The menu window's content: the master switch, the page picker, the level rows, the edge-light
/// and eye-break rows (or the gesture cheat sheet), the warnings, and "Settings…" and "Quit".
/// Refreshes its model each time it is shown.
class MenuView final : public QWidget {
public:
    /// Where the view reads and writes; null means the shared instance.
    struct Services {
        Preferences* prefs = nullptr;
        DefaultsStore* store = nullptr;
        EyeBreak* eye = nullptr;
        MenuModel::Ports model;
    };

    explicit MenuView(QWidget* parent = nullptr);
    /// With `forcePage` the page shown is fixed; the picker still shows and edits the stored one.
    MenuView(Services services, std::optional<MenuPage> forcePage, QWidget* parent = nullptr);
    ~MenuView() override;

    /// "Settings…" or the cheat sheet's "Change gestures…" was clicked. The menu stays open.
    Signal<> settingsRequested;
    /// "Quit" was clicked; with no one connected the application quits.
    Signal<> quitRequested;

    MenuModel& model() { return model_; }
    /// The stored page choice.
    MenuPage page() const;
    /// The page shown: the forced one, else the stored one.
    MenuPage shownPage() const { return forcePage_.value_or(page()); }

    void redraw();

protected:
    void showEvent(QShowEvent*) override;

private:
    Preferences& prefs_;
    DefaultsStore& store_;
    MenuModel model_;
    std::optional<MenuPage> forcePage_;

    SwitchButton* master_;
    QPushButton* controlsSegment_;
    QPushButton* gesturesSegment_;
    QWidget* controls_;
    LevelRow* volume_;
    LevelRow* brightness_;
    LevelRow* keyboard_;
    QWidget* edgeLight_;
    SymbolLabel* edgeLightSymbol_;
    SwitchButton* edgeLightSwitch_;
    EyeBreakRow* eyeBreak_;
    GestureCheatSheet* gestures_;
    QWidget* warningsDivider_;
    QWidget* warnings_;
    QWidget* trackpadWarning_;
    QWidget* accessibilityWarning_;
    menu::Redraw redraw_;
};

} // namespace sorrelwick
