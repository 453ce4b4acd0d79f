// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/Shared.h"
#include "model/AppearanceMode.h"

namespace sorrelwick {

/// What some settings do to the rest of the application when they change. The settings model
/// sits below the pieces that carry these out; the composition root plugs them in.
class PreferencesEffects {
public:
    virtual ~PreferencesEffects() = default;

    virtual void applyAppearance(AppearanceMode mode) = 0;
    /// Suspends (true) or hands back (false) the keyboard light's idle dimming.
    virtual void keepKeyboardLightOn(bool on) = 0;
    /// Sets the counted screen time of eye breaks back to zero.
    virtual void restartEyeBreaks() = 0;
    /// Sends the usage count when a send is due.
    virtual void sendUsageIfDue() = 0;

    /// The effects the composition root installed; ones that do nothing before that.
    static PreferencesEffects& installed() { return Shared<PreferencesEffects>::get(); }
    /// Not owned; pass nullptr to uninstall.
    static void install(PreferencesEffects* effects) { Shared<PreferencesEffects>::install(effects); }
};

/// Effects that do nothing: in force until the composition root installs its own, and what the
/// settings alone are built with in tests and benchmarks.
class NoPreferencesEffects final : public PreferencesEffects {
public:
    void applyAppearance(AppearanceMode) override {}
    void keepKeyboardLightOn(bool) override {}
    void restartEyeBreaks() override {}
    void sendUsageIfDue() override {}
};

/// Effects that do nothing.
template <>
PreferencesEffects& Shared<PreferencesEffects>::fallback();

} // namespace sorrelwick
