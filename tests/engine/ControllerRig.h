// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "FakeModule.h"

#include "actions/DisplayBrightness.h"
#include "actions/KeyboardBacklight.h"
#include "actions/MediaKeys.h"
#include "actions/Microphone.h"
#include "actions/Permissions.h"
#include "actions/SystemActions.h"
#include "actions/SystemVolume.h"
#include "core/VirtualScheduler.h"
#include "engine/BreakFeedback.h"
#include "engine/HUDFeedback.h"
#include "engine/Haptics.h"
#include "engine/InputGuard.h"
#include "engine/MultitouchSource.h"
#include "engine/VrekController.h"
#include "model/Preferences.h"
#include "model/PreferencesEffects.h"
#include "platform/MemoryDefaultsStore.h"
#include "platform/fake/FakeAccessibilityTrust.h"
#include "platform/fake/FakeAudioHardware.h"
#include "platform/fake/FakeBackgroundQueue.h"
#include "platform/fake/FakeDisplayHardware.h"
#include "platform/fake/FakeEventPoster.h"
#include "platform/fake/FakeEventTap.h"
#include "platform/fake/FakeHapticFeedback.h"
#include "platform/fake/FakeHelpPageOpener.h"
#include "platform/fake/FakeKeyboardLightClient.h"
#include "platform/fake/FakeModifierFlags.h"
#include "platform/fake/FakePointerAssociation.h"
#include "platform/fake/FakeProcessLauncher.h"
#include "platform/fake/FakeScriptRunner.h"
#include "platform/fake/FakeSleepWake.h"
#include "platform/fake/FakeWindowAccess.h"
#include "platform/fake/FakeWorkspace.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sorrelwick::testing {

/// The HUD requests, in order; `hidden` counts hide calls.
struct RecordingHUD final : HUDFeedback {
    // One show call: what was shown and after how long it should hide.
    struct Shown {
        HUDKind kind;
        double hideAfter;
    };
    void show(const HUDKind& kind, double hideAfter) override { shown.push_back({kind, hideAfter}); }
    void hide() override { ++hidden; }

    /// The titles of the cards shown.
    std::vector<std::string> titles() const {
        // Only media cards have titles; level cards are skipped.
        std::vector<std::string> out;
        for (const auto& s : shown)
            if (const auto* m = s.kind.as<HUDKind::Media>()) out.push_back(m->title);
        return out;
    }
    // Scans from the newest request backwards and returns the most recent level card, or nullptr
    // when none was shown.
    const HUDKind::Level* lastLevel() const {
        for (auto it = shown.rbegin(); it != shown.rend(); ++it)
            if (const auto* l = it->kind.as<HUDKind::Level>()) return l;
        return nullptr;
    }

    std::vector<Shown> shown;
    int hidden = 0;
};

/// Every glow call as a line ("pulse corner 0.3", "track right 0.5", "end", "hideNow").
struct RecordingGlow final : GlowFeedback {
    struct Pulse {
        GlowSpot spot;
        Color color;
        std::optional<float> position;
        double duration;
    };
    struct Track {
        PadEdge edge;
        float position;
        Color color;
    };
    // Every call appends to both its own vector and log, so log keeps the order across call kinds
    // while tracks and pulses keep the arguments.
    void track(PadEdge edge, float position, Color color) override {
        tracks.push_back({edge, position, color});
        log.push_back("track");
    }
    void end() override { log.push_back("end"); }
    void pulse(GlowSpot spot, Color color, std::optional<float> position, double duration) override {
        pulses.push_back({spot, color, position, duration});
        log.push_back("pulse");
    }
    // onHideNow lets a test act at the moment the glow is hidden, inside the controller's call.
    void hideNow() override {
        log.push_back("hideNow");
        if (onHideNow) onHideNow();
    }

    std::vector<Pulse> pulses;
    std::vector<Track> tracks;
    std::vector<std::string> log;
    std::function<void()> onHideNow;
};

// Records each break start; a nullopt length is kept as nullopt rather than dropped.
struct RecordingBreak final : BreakFeedback {
    void begin(std::optional<std::int64_t> seconds) override { begun.push_back(seconds); }
    std::vector<std::optional<std::int64_t>> begun;
};

/// A controller over fakes of everything, on virtual time starting at 100 s, with the fake
/// multitouch module holding one built-in pad. Volume 0.5 unmuted, brightness 0.5, keyboard light
/// 0.5, Accessibility granted.
struct ControllerRig {
    // Distinct ids so output and input properties never share a device.
    static constexpr AudioDeviceId speakers = 41;
    static constexpr AudioDeviceId mic = 52;

    // The baseline the class comment promises; the pad index returned by addDevice is kept for
    // cases that push frames.
    ControllerRig() {
        audio.output = speakers;
        audio.input = mic;
        audio.set(speakers, AudioProperty::virtualMainVolume, {0.5f});
        audio.set(speakers, AudioProperty::outputMute, {0.0f});
        audio.set(mic, AudioProperty::inputMute, {0.0f});
        displays.displays = {{1, true, 0.5f}};
        keyboardClient.levels[7] = 0.5f;
        trust.trusted = true;
        pad = module.addDevice(77, true, 0);
    }

    // The constructor sets this value, so the optional is always present unless a case clears it.
    float volumeLevel() const { return *audio.value(speakers, AudioProperty::virtualMainVolume); }
    // Muted only when the stored value is exactly 1.0; an unset value reads as not muted.
    bool outputMuted() const { return audio.value(speakers, AudioProperty::outputMute) == 1.0f; }
    /// Volume levels written, in order.
    std::vector<float> volumeWrites() const {
        std::vector<float> out;
        for (const auto& w : audio.writes())
            if (w.property == AudioProperty::virtualMainVolume) out.push_back(w.value);
        return out;
    }
    /// Key-down events posted, as key codes.
    std::vector<std::uint16_t> keyDowns() const {
        std::vector<std::uint16_t> out;
        for (const auto& e : events.posted)
            if (const auto* k = std::get_if<FakeEventPoster::Key>(&e); k && k->down)
                out.push_back(k->keyCode);
        return out;
    }
    // Edits a copy of the current map, stores it, then runs the scheduler's pending work so
    // anything queued in reaction to the change has happened before the case goes on.
    void setMap(const std::function<void(GestureMap&)>& edit) {
        GestureMap m = prefs.map();
        edit(m);
        prefs.setMap(m);
        scheduler.runPending();
    }
    void perform(const EdgeOutput& output, bool fine = false) { controller.perform(output, fine); }
    /// One frame through the touch thread's handler, then the main queue.
    void frame(const std::vector<Contact>& contacts, double dt = 0.01) {
        scheduler.advance(dt);
        controller.frame(contacts);
        scheduler.runPending();
    }

    FakeModule module;
    int pad = 0;
    // Virtual time starts at 100 s.
    VirtualScheduler scheduler{100};
    MemoryDefaultsStore store;
    NoPreferencesEffects effects;
    Preferences prefs{store, effects};
    // Built from module.path, so module must be declared, and therefore built, before it.
    MultitouchSource touch{module.path};
    FakeHapticFeedback hapticFallback;
    Haptics haptics{touch, hapticFallback, scheduler};
    FakeEventTap tap;
    InputGuard guard{tap};
    FakeAudioHardware audio;
    SystemVolume volume{audio};
    Microphone microphone{audio};
    FakeDisplayHardware displays;
    DisplayBrightness display{displays};
    FakeKeyboardLightClient keyboardClient;
    KeyboardBacklight keyboard{keyboardClient};
    FakeAccessibilityTrust trust;
    FakeHelpPageOpener opener;
    Permissions permissions{trust, opener};
    FakeEventPoster events;
    FakeProcessLauncher processes;
    FakeWorkspace workspace;
    FakeWindowAccess windows;
    FakeScriptRunner scripts;
    FakeBackgroundQueue background;
    // SystemActions receives the scheduler together with the other fakes it drives.
    SystemActions actions{{events, processes, workspace, windows, scripts, background, scheduler}};
    MediaKeys mediaKeys{events};
    RecordingHUD hud;
    RecordingGlow glow;
    RecordingBreak eyeBreak;
    FakeModifierFlags modifiers;
    FakeSleepWake power;
    FakePointerAssociation pointer;
    // Declared last because its constructor takes references to almost every member above, all of
    // which are built by then.
    VrekController controller{{touch, haptics, guard, volume, microphone, display, keyboard, permissions,
                               actions, mediaKeys, prefs, hud, glow, eyeBreak, scheduler, modifiers, power,
                               pointer}};
};

/// The touch records the pad would deliver for `contacts`, every other field zero.
inline std::vector<MTTouch> records(const std::vector<Contact>& contacts) {
    // Value-initialised records, so every field not copied below stays zero.
    std::vector<MTTouch> out(contacts.size());
    for (std::size_t i = 0; i < contacts.size(); ++i) {
        out[i].identifier = contacts[i].id;
        out[i].state = contacts[i].state;
        out[i].x = contacts[i].x;
        out[i].y = contacts[i].y;
    }
    return out;
}

} // namespace sorrelwick::testing
