// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/Shared.h"
#include "platform/AccessibilityTrust.h"
#include "platform/HelpPageOpener.h"

namespace sorrelwick {

/// The permission to read the touchpad and post input (what the system calls Accessibility).
///
/// Asking the system is costly (on Linux it opens devices and scans sysfs) and a slide asks at
/// every step, so the answer is also kept: `keptAccessibility` asks the system again only after
/// `keptFor` seconds, after `forget` (input devices came or went, or their permissions changed)
/// or after a request; every fresh answer renews the kept one.
class Permissions {
public:
    static constexpr double keptFor = 30.0;

    Permissions(AccessibilityTrust& trust, HelpPageOpener& opener) : trust_(trust), opener_(opener) {}

    /// Asks the system now (windows that show the state).
    bool accessibilityGranted();
    /// The kept answer (the touch engine, once per step); main thread.
    bool keptAccessibility();
    /// The next kept answer asks the system again.
    void forget();
    /// Lets the system ask the user, then shows where to grant it.
    void requestAccessibility();
    void openAccessibilitySettings();

    static Permissions& shared() { return Shared<Permissions>::get(); }
    static void setShared(Permissions* instance) { Shared<Permissions>::install(instance); }

private:
    AccessibilityTrust& trust_;
    HelpPageOpener& opener_;
    bool known_ = false;
    bool granted_ = false;
    double askedAt_ = 0; // the main queue's uptime
};

/// Until the composition root installs one: never trusted; opens nothing.
template <>
Permissions& Shared<Permissions>::fallback();

} // namespace sorrelwick
