#include "model/PreferencesEffects.h"

#include <atomic>

namespace sorrelwick {

namespace {

class NoEffects final : public PreferencesEffects {
public:
    void applyAppearance(AppearanceMode) override {}
    void keepKeyboardLightOn(bool) override {}
    void restartEyeBreaks() override {}
    void sendUsageIfDue() override {}
};

NoEffects noEffects;
std::atomic<PreferencesEffects*> installedEffects{nullptr};

} // namespace

PreferencesEffects& PreferencesEffects::none() {
    return noEffects;
}

PreferencesEffects& PreferencesEffects::installed() {
    PreferencesEffects* e = installedEffects.load();
    return e ? *e : noEffects;
}

void PreferencesEffects::install(PreferencesEffects* effects) {
    installedEffects.store(effects);
}

} // namespace sorrelwick
