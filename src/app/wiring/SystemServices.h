// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "actions/DisplayBrightness.h"
#include "actions/KeyboardBacklight.h"
#include "actions/Microphone.h"
#include "actions/Permissions.h"
#include "actions/SystemVolume.h"
#include "platform/linux/audio/PulseAudioHardware.h"
#include "platform/linux/bus/SdBusLogindSession.h"
#include "platform/linux/bus/SdBusUPowerKeyboardLight.h"
#include "platform/linux/bus/SystemBus.h"
#include "platform/linux/desktop/LinuxAccessibilityTrust.h"
#include "platform/linux/desktop/XdgHelpPageOpener.h"
#include "platform/linux/display/LinuxKeyboardLight.h"
#include "platform/linux/display/SysfsDisplayHardware.h"

namespace sorrelwick {

/// The machine's volume, microphone, brightness, keyboard light and permission, over the Linux
/// adapters, installed as the shared instances for as long as this object lives. Nothing is
/// opened until first used.
class SystemServices {
public:
    SystemServices() = default;
    SystemServices(const SystemServices&) = delete;
    SystemServices& operator=(const SystemServices&) = delete;

    /// Connects to the sound server now, off the main thread, so the first volume step of the
    /// first slide costs no more than the others.
    void connectSoundServer() { audio_.connectInBackground(); }

private:
    SystemBus bus_;
    SdBusLogindSession logind_{bus_};
    SdBusUPowerKeyboardLight upower_{bus_};
    PulseAudioHardware audio_;
    SysfsDisplayHardware displays_{"/sys", logind_};
    LinuxKeyboardLight keyboardLight_{"/sys", logind_, &upower_};
    LinuxAccessibilityTrust trust_{"/sys", "/dev", LinuxAccessibilityTrust::defaultHelpPages()};
    XdgHelpPageOpener opener_;

    SystemVolume volume_{audio_};
    Microphone microphone_{audio_};
    DisplayBrightness brightness_{displays_};
    KeyboardBacklight backlight_{keyboardLight_};
    Permissions permissions_{trust_, opener_};

    // Last, so the services are uninstalled before any of them goes.
    Shared<SystemVolume>::Scope volumeInstalled_{volume_};
    Shared<Microphone>::Scope microphoneInstalled_{microphone_};
    Shared<DisplayBrightness>::Scope brightnessInstalled_{brightness_};
    Shared<KeyboardBacklight>::Scope backlightInstalled_{backlight_};
    Shared<Permissions>::Scope permissionsInstalled_{permissions_};
};

} // namespace sorrelwick
