// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "settings/Binding.h"
#include "settings/PadZone.h"

#include <functional>
#include <string>

class QWidget;

namespace sorrelwick {

class EyeBreak;
class KeyboardBacklight;
class Permissions;
class Preferences;

/// What the settings window reaches besides the settings object. An empty field stands for the
/// shared instance; open at login, which lives in the application shell, reads as off and
/// ignores changes until the shell hands in its own.
struct SettingsPorts {
    Permissions* permissions = nullptr;
    EyeBreak* eye = nullptr;
    KeyboardBacklight* keyboard = nullptr;
    std::function<bool()> trackpadFound;
    /// The name of the touchpad found; empty when it has none. Left empty, the shared
    /// controller's only where `trackpadFound` is left empty too.
    std::function<std::string()> trackpadName;
    std::function<void()> startTrackpad;
    std::function<bool()> loginItemEnabled;
    std::function<void(bool)> setLoginItem;
    std::function<void()> showWelcome;
    std::function<void(const std::string& url)> openURL;
    /// The host the usage count goes to, named in the Privacy caption; empty: this build has no
    /// usage server and sends nothing.
    std::string makerDomain;
    /// Builds the Gestures tab's pane; empty: a GesturesPane.
    std::function<QWidget*(Preferences&, Binding<PadZone>)> gesturesPane;

    Permissions& permissionsService() const;
    EyeBreak& eyeBreak() const;
    KeyboardBacklight& keyboardLight() const;
    bool isTrackpadFound() const;
    std::string foundTrackpadName() const;
    void restartTrackpad() const;
    bool isLoginItemEnabled() const { return loginItemEnabled ? loginItemEnabled() : false; }
    void changeLoginItem(bool on) const {
        if (setLoginItem) setLoginItem(on);
    }
    void showOnboarding() const;
    void open(const std::string& url) const;
};

} // namespace sorrelwick
