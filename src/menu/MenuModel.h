// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/Signal.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace sorrelwick {

class DisplayBrightness;
class KeyboardBacklight;
class Permissions;
class SystemVolume;

/// The menu window's live levels and flags. Filled by `refresh()` each time the window is shown
/// (and after "Look again"); otherwise only the menu's own slider and mute actions change it.
/// Main thread only.
class MenuModel {
public:
    /// Where the model reads and writes. A null service means the shared instance at each call;
    /// an empty function means the shared orchestrator.
    struct Ports {
        SystemVolume* volume = nullptr;
        DisplayBrightness* display = nullptr;
        KeyboardBacklight* keyboard = nullptr;
        Permissions* permissions = nullptr;
        std::function<bool()> trackpadFound;
        std::function<void()> startTrackpad;
    };

    MenuModel();
    explicit MenuModel(Ports ports);

    /// Fires before each field changes, so observers read the new value on a later turn.
    Signal<> willChange;

    std::optional<float> volume() const { return volume_; }
    bool muted() const { return muted_; }
    std::optional<float> brightness() const { return brightness_; }
    std::optional<float> keyboard() const { return keyboard_; }
    bool accessibility() const { return accessibility_; }
    bool trackpadFound() const { return trackpadFound_; }

    /// Re-reads every field from the system, storing each before the next read.
    void refresh();
    /// Unmutes the output when it is muted and `v` is above 0; stores `v` as given.
    void setVolume(float v);
    void setBrightness(float v);
    void setKeyboard(float v);
    void toggleMute();
    /// Restarts the touch source, then re-reads the model ("Look again").
    void lookAgain();
    void requestAccessibility();

    /// What the volume row shows: 0 while muted, else the volume.
    std::optional<float> volumeShown() const { return muted_ ? std::optional<float>(0.0f) : volume_; }
    /// Whether the warnings (and their divider) show.
    bool showsWarnings() const { return !(trackpadFound_ && accessibility_); }

    /// A level as whole percent, rounded half away from zero (0.424 gives 42, 0.995 gives 100).
    static int percent(float level);
    /// "Off", or "Next in N min · every M min" with N the whole minutes left rounded up, at least 1.
    static std::string eyeBreakCaption(bool on, double secondsUntilNext, std::int64_t minutes);

private:
    template <class T>
    void store(T& field, T value);

    SystemVolume& volumeService() const;
    DisplayBrightness& displayService() const;
    KeyboardBacklight& keyboardService() const;
    Permissions& permissionsService() const;

    Ports ports_;
    std::optional<float> volume_;
    bool muted_ = false;
    std::optional<float> brightness_;
    std::optional<float> keyboard_;
    bool accessibility_ = false;
    bool trackpadFound_ = false;
};

} // namespace sorrelwick
