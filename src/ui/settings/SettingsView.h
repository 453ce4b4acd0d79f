#pragma once

#include "settings/PadZone.h"
#include "settings/SettingsTab.h"

#include <QWidget>

namespace sorrelwick {

class Preferences;

/// The settings window's content: the header, the Accessibility banner and the selected tab's pane.
class SettingsView final : public QWidget {
public:
    /// On the shared settings, the Gestures tab, the right edge selected.
    explicit SettingsView(QWidget* parent = nullptr);
    SettingsView(Preferences& prefs, SettingsTab tab = SettingsTab::gestures,
                 PadZone selection = PadZone::right(), QWidget* parent = nullptr);
    ~SettingsView() override;

private:
    Preferences& prefs_;
    SettingsTab tab_;
    PadZone selection_;
};

} // namespace sorrelwick
