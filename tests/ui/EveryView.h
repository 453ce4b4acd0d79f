// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "actions/Permissions.h"
#include "core/VirtualScheduler.h"
#include "menu/MenuRig.h"
#include "model/Preferences.h"
#include "model/PreferencesEffects.h"
#include "overlays/EyeBreak.h"
#include "platform/MemoryDefaultsStore.h"
#include "platform/fake/FakeBackgroundQueue.h"
#include "platform/fake/FakeIdleTime.h"
#include "platform/fake/FakeScreens.h"
#include "ui/settings/SettingsPorts.h"
#include "ui/settings/ShortcutNamePicker.h"

#include <QString>
#include <QWidget>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace sorrelwick::testing {

/// A map with sixteen places for actions, filled with the kinds from `first` on, in case order
/// and round again; two such maps hold every kind, a recorded shortcut among them.
GestureMap everyKind(std::size_t first);

/// Settings, services and the eye-break scheduler over fakes, installed as the shared ones.
struct ViewRig {
    SettingsPorts ports() {
        SettingsPorts p;
        p.permissions = &services.permissions;
        p.eye = &eye;
        p.keyboard = &services.keyboard;
        p.trackpadFound = [this] { return services.trackpadFound; };
        p.startTrackpad = [] {};
        p.loginItemEnabled = [] { return false; };
        p.setLoginItem = [](bool) {};
        p.showWelcome = [] {};
        p.openURL = [](const std::string&) {};
        return p;
    }

    MemoryDefaultsStore store;
    Shared<DefaultsStore>::Scope standardStore{store};
    NoPreferencesEffects effects;
    Preferences prefs{store, effects};
    Shared<Preferences>::Scope sharedPrefs{prefs};
    VirtualScheduler scheduler{0};
    FakeIdleTime idle{0.0};
    FakeScreens screens = FakeScreens::single(Rect(0, 0, 1440, 900));
    NoBreakWindows windows;
    EyeBreak eye{{prefs, idle, scheduler, screens, windows}};
    MenuServices services;
    Shared<Permissions>::Scope sharedPermissions{services.permissions};
    FakeBackgroundQueue listing;
    ShortcutNamePicker::ListingScope names{[] { return std::vector<std::string>{}; }, &listing};
};

/// Runs the event loop a few turns and deletes what was left for deletion.
void settleViews();

/// Builds every view of the program in the states the tests know (the menu with its warnings and
/// its gestures page over maps with every kind of action, the welcome before and after the
/// permission, every tab and zone of the settings window and its two questions, an action editor
/// for every kind, the list of applications, the level display's messages and an eye break) and
/// hands each, shown, to `visit` while it lives. A view added here is read for its words and measured for its
/// contrast.
using VisitView = std::function<void(QWidget& view, const QString& state)>;
void everyView(ViewRig& rig, const VisitView& visit);

} // namespace sorrelwick::testing
