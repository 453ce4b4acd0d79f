#pragma once

#include "settings/Binding.h"
#include "settings/PadZone.h"

#include <QWidget>

namespace sorrelwick {

class Preferences;

/// The Gestures tab: the drawn trackpad, the summary with its presets, and the selected zone's
/// inspector. The selection belongs to the settings view.
class GesturesPane final : public QWidget {
public:
    GesturesPane(Preferences& prefs, Binding<PadZone> selection, QWidget* parent = nullptr);
    ~GesturesPane() override;

private:
    Preferences& prefs_;
    Binding<PadZone> selection_;
};

} // namespace sorrelwick
