#pragma once

#include "core/Shared.h"
#include "platform/AccessibilityTrust.h"
#include "platform/HelpPageOpener.h"

namespace sorrelwick {

/// The permission to read the touchpad and post input (what the system calls Accessibility).
class Permissions {
public:
    Permissions(AccessibilityTrust& trust, HelpPageOpener& opener) : trust_(trust), opener_(opener) {}

    bool accessibilityGranted();
    /// Lets the system ask the user, then shows where to grant it.
    void requestAccessibility();
    void openAccessibilitySettings();

    static Permissions& shared() { return Shared<Permissions>::get(); }
    static void setShared(Permissions* instance) { Shared<Permissions>::install(instance); }

private:
    AccessibilityTrust& trust_;
    HelpPageOpener& opener_;
};

/// Until the composition root installs one: never trusted; opens nothing.
template <>
Permissions& Shared<Permissions>::fallback();

} // namespace sorrelwick
