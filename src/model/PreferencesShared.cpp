// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/Preferences.h"

#include "model/PreferencesEffects.h"
#include "platform/DefaultsStore.h"

namespace sorrelwick {

namespace {

// Reaches whatever the composition root installs, also when it installs it after the settings
// object was created.
class InstalledEffects final : public PreferencesEffects {
public:
    void applyAppearance(AppearanceMode mode) override { installed().applyAppearance(mode); }
    void keepKeyboardLightOn(bool on) override { installed().keepKeyboardLightOn(on); }
    void restartEyeBreaks() override { installed().restartEyeBreaks(); }
    void sendUsageIfDue() override { installed().sendUsageIfDue(); }
};

} // namespace

template <>
Preferences& Shared<Preferences>::fallback() {
    static InstalledEffects effects;
    static Preferences instance(DefaultsStore::standard(), effects);
    return instance;
}

} // namespace sorrelwick
