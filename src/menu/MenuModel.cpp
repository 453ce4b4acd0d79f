// SPDX-License-Identifier: GPL-3.0-or-later
#include "menu/MenuModel.h"

#include "actions/DisplayBrightness.h"
#include "actions/KeyboardBacklight.h"
#include "actions/Permissions.h"
#include "actions/SystemVolume.h"
#include "engine/VrekController.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace sorrelwick {

MenuModel::MenuModel() = default;
MenuModel::MenuModel(Ports ports) : ports_(std::move(ports)) {}

// Signals before assigning, even when the value is unchanged, so refresh always fires the signal
// six times.
template <class T>
void MenuModel::store(T& field, T value) {
    willChange();
    field = std::move(value);
}

// A null port is read again on every call, so the shared instance is looked up each time rather
// than kept.
SystemVolume& MenuModel::volumeService() const {
    return ports_.volume ? *ports_.volume : SystemVolume::shared();
}
DisplayBrightness& MenuModel::displayService() const {
    return ports_.display ? *ports_.display : DisplayBrightness::shared();
}
KeyboardBacklight& MenuModel::keyboardService() const {
    return ports_.keyboard ? *ports_.keyboard : KeyboardBacklight::shared();
}
Permissions& MenuModel::permissionsService() const {
    return ports_.permissions ? *ports_.permissions : Permissions::shared();
}

// A trackpad function in the ports takes precedence; otherwise the shared controller's last start
// decides.
void MenuModel::refresh() {
    store(volume_, volumeService().volume());
    store(muted_, volumeService().isMuted());
    store(brightness_, displayService().brightness());
    store(keyboard_, keyboardService().brightness());
    store(accessibility_, permissionsService().accessibilityGranted());
    store(trackpadFound_,
          ports_.trackpadFound ? ports_.trackpadFound() : VrekController::shared().trackpadFound());
}

// The system is set first. Unmuting only happens above 0, so dragging to 0 while muted keeps the
// mute on. The value is stored as given, even 0.
void MenuModel::setVolume(float v) {
    volumeService().setVolume(v);
    if (muted_ && v > 0) {
        volumeService().setMuted(false);
        store(muted_, false);
    }
    store(volume_, std::optional<float>(v));
}

// Writes to the display first, then stores v as given; nothing here clamps it.
void MenuModel::setBrightness(float v) {
    displayService().setBrightness(v);
    store(brightness_, std::optional<float>(v));
}

void MenuModel::setKeyboard(float v) {
    keyboardService().setBrightness(v);
    store(keyboard_, std::optional<float>(v));
}

// Flips the stored flag first, then passes the new value to the system.
void MenuModel::toggleMute() {
    store(muted_, !muted_);
    volumeService().setMuted(muted_);
}

// The restart comes before refresh, so trackpadFound reflects the new start.
void MenuModel::lookAgain() {
    if (ports_.startTrackpad)
        ports_.startTrackpad();
    else
        VrekController::shared().startTrackpad();
    refresh();
}

void MenuModel::requestAccessibility() {
    permissionsService().requestAccessibility();
}

int MenuModel::percent(float level) {
    // In the level's own precision: widened first, 0.285f would read 28.4999996 and round down.
    return static_cast<int>(std::lround(level * 100.0f));
}

// Example: 61 seconds gives ceil(1.017) = 2 minutes and 30 seconds gives 1; zero or negative
// seconds ceil to 0 or less, and max raises that to 1.
std::string MenuModel::eyeBreakCaption(bool on, double secondsUntilNext, std::int64_t minutes) {
    if (!on) return "Off";
    const auto n = std::max<std::int64_t>(1, static_cast<std::int64_t>(std::ceil(secondsUntilNext / 60)));
    return "Next in " + std::to_string(n) + " min \u00B7 every " + std::to_string(minutes) + " min";
}

} // namespace sorrelwick
