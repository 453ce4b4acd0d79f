#pragma once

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

    /// Effects that do nothing.
    static PreferencesEffects& none();
    /// The effects the composition root installed; `none()` before that.
    static PreferencesEffects& installed();
    /// Not owned; pass nullptr to uninstall.
    static void install(PreferencesEffects* effects);
};

} // namespace sorrelwick
