// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/Signal.h"
#include "menu/CheatSheet.h"
#include "ui/menu/MenuStyle.h"

#include <QWidget>

#include <vector>

class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace sorrelwick {

class Preferences;

/// The menu's Gestures page: every gesture that does something under the current map, a hint
/// about fine sliding, and a way to the settings. Rebuilt from the map whenever a setting changes.
class GestureCheatSheet final : public QWidget {
public:
    using Line = CheatSheet::Line;

    explicit GestureCheatSheet(Preferences& prefs, QWidget* parent = nullptr);

    /// "Change gestures…" was clicked.
    Signal<> settingsRequested;

    void redraw();
    /// The lines shown now.
    const std::vector<Line>& lines() const { return lines_; }

private:
    Preferences& prefs_;
    std::vector<Line> lines_;
    QLabel* empty_;
    QScrollArea* scroll_;
    QWidget* list_;
    QVBoxLayout* rows_;
    QLabel* hint_;
    QPushButton* change_;
    menu::Redraw redraw_;
};

} // namespace sorrelwick
