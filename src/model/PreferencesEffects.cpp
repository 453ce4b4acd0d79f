#include "model/PreferencesEffects.h"

#include <atomic>

namespace sorrelwick {

namespace {

NoPreferencesEffects noEffects;
std::atomic<PreferencesEffects*> installedEffects{nullptr};

} // namespace

PreferencesEffects& PreferencesEffects::installed() {
    PreferencesEffects* e = installedEffects.load();
    return e ? *e : noEffects;
}

void PreferencesEffects::install(PreferencesEffects* effects) {
    installedEffects.store(effects);
}

} // namespace sorrelwick
