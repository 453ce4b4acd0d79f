// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "actions/DisplayBrightness.h"
#include "actions/KeyboardBacklight.h"
#include "actions/Permissions.h"
#include "actions/SystemVolume.h"
#include "menu/MenuModel.h"
#include "overlays/BreakWindowSurface.h"
#include "platform/fake/FakeAccessibilityTrust.h"
#include "platform/fake/FakeAudioHardware.h"
#include "platform/fake/FakeDisplayHardware.h"
#include "platform/fake/FakeHelpPageOpener.h"
#include "platform/fake/FakeKeyboardLightClient.h"

#include <memory>
#include <optional>

namespace sorrelwick::testing {

/// The services the menu reads, over fakes a test lays out: an output device, a built-in display,
/// a keyboard light, the Accessibility trust and the trackpad flag.
struct MenuServices {
    // The single output device that every audio property is set on. The constructor makes it the
    // current output.
    static constexpr AudioDeviceId speakers = 41;

    // Defaults a test can override before building a model: output at half volume and unmuted, one
    // display at 0.7, and the keyboard light at 0.3.
    MenuServices() {
        audio.output = speakers;
        setOutput(0.5f, false);
        displays.displays.push_back({1, true, 0.7f, 0});
        light.levels[7] = 0.3f;
    }

    // An empty level removes the volume property instead of writing 0, so the device reads as
    // having no volume. Mute is set in both cases.
    void setOutput(std::optional<float> level, bool muted) {
        if (level)
            audio.set(speakers, AudioProperty::virtualMainVolume, {*level});
        else
            audio.remove(speakers, AudioProperty::virtualMainVolume);
        audio.set(speakers, AudioProperty::outputMute, {muted ? 1.0f : 0.0f});
    }
    std::optional<float> mute() const { return audio.value(speakers, AudioProperty::outputMute); }

    // The pointers and the lambdas capturing this all point into this object. It must outlive the
    // model and must not be moved or copied once ports have been taken.
    MenuModel::Ports ports() {
        return {&volume,
                &display,
                &keyboard,
                &permissions,
                [this] { return trackpadFound; },
                [this] { ++trackpadStarts; }};
    }

    // Members are initialised in declaration order, so each wrapper is built from the fake
    // declared just before it.
    FakeAudioHardware audio;
    SystemVolume volume{audio};
    FakeDisplayHardware displays;
    DisplayBrightness display{displays};
    FakeKeyboardLightClient light;
    KeyboardBacklight keyboard{light};
    FakeAccessibilityTrust trust;
    FakeHelpPageOpener opener;
    Permissions permissions{trust, opener};
    bool trackpadFound = true;
    int trackpadStarts = 0;
};

/// Eye breaks whose windows nobody sees.
struct NoBreakWindows final : BreakWindowFactory {
    // Each surface ignores every call, so breaks run without any visible window.
    struct Window final : BreakWindowSurface {
        void show(bool) override {}
        void fadeTo(double, double) override {}
        void orderOut() override {}
    };
    std::unique_ptr<BreakWindowSurface> make(const Rect&, bool) override {
        return std::make_unique<Window>();
    }
};

} // namespace sorrelwick::testing
