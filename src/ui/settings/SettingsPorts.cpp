// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/settings/SettingsPorts.h"

#include "actions/KeyboardBacklight.h"
#include "actions/Permissions.h"
#include "engine/VrekController.h"
#include "overlays/EyeBreak.h"
#include "ui/app/Windows.h"

#include <QDesktopServices>
#include <QUrl>

namespace sorrelwick {

// Each accessor uses the handed-in object or function when it is set, and the shared instance
// otherwise. Nothing is cached, so a field set later takes effect on the next call.
Permissions& SettingsPorts::permissionsService() const {
    return permissions ? *permissions : Permissions::shared();
}

EyeBreak& SettingsPorts::eyeBreak() const {
    return eye ? *eye : EyeBreak::shared();
}

KeyboardBacklight& SettingsPorts::keyboardLight() const {
    return keyboard ? *keyboard : KeyboardBacklight::shared();
}

bool SettingsPorts::isTrackpadFound() const {
    return trackpadFound ? trackpadFound() : VrekController::shared().trackpadFound();
}

std::string SettingsPorts::foundTrackpadName() const {
    // The name comes from the handed-in function first. Failing that, it is empty when only
    // trackpadFound was handed in, and otherwise it is the controller's name.
    if (trackpadName) return trackpadName();
    // A found flag handed in speaks for another touchpad than the controller's.
    return trackpadFound ? std::string() : VrekController::shared().trackpadName();
}

void SettingsPorts::restartTrackpad() const {
    if (startTrackpad)
        startTrackpad();
    else
        VrekController::shared().startTrackpad();
}

void SettingsPorts::showOnboarding() const {
    if (showWelcome)
        showWelcome();
    else
        Windows::shared().showOnboarding();
}

void SettingsPorts::open(const std::string& url) const {
    if (openURL)
        openURL(url);
    else
        QDesktopServices::openUrl(QUrl(QString::fromStdString(url)));
}

} // namespace sorrelwick
