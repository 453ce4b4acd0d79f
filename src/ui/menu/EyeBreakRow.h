// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/menu/MenuStyle.h"

#include <QWidget>

class QLabel;

namespace sorrelwick {

class EyeBreak;
class Preferences;
class SwitchButton;
class SymbolButton;

/// The menu's eye-break row: the switch, a button for a break now, and when the next one comes.
/// Redraws whenever the settings or the scheduler's counted screen time change.
class EyeBreakRow final : public QWidget {
public:
    EyeBreakRow(Preferences& prefs, EyeBreak& eye, QWidget* parent = nullptr);

    void redraw();

private:
    Preferences& prefs_;
    EyeBreak& eye_;
    QLabel* caption_;
    SwitchButton* toggle_;
    menu::Redraw redraw_;
};

} // namespace sorrelwick
