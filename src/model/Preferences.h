// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/Shared.h"
#include "core/Signal.h"
#include "model/AppearanceMode.h"
#include "model/GestureMap.h"
#include "model/HapticStrength.h"
#include "recogniser/EdgeConfig.h"
#include "recogniser/EdgeVocabulary.h"

#include <cstdint>
#include <string_view>
#include <type_traits>

namespace sorrelwick {

class DefaultsStore;
class PreferencesEffects;

/// The settings object: twenty settings, each persisted under its own key in the user defaults
/// store. Every setter runs the same sequence, also when the value is unchanged: `willChange`
/// fires, the value is stored, written to the store, then the setting's side effect runs.
/// Used on the main thread; nothing caches its values.
class Preferences {
public:
    /// The store keys. All equal the property names except "showEdgeGlow" and "gestureMap".
    struct Keys {
        static constexpr std::string_view enabled = "enabled";
        static constexpr std::string_view map = "gestureMap";
        static constexpr std::string_view screenshotToClipboard = "screenshotToClipboard";
        static constexpr std::string_view reverse = "reverse";
        static constexpr std::string_view preciseSliding = "preciseSliding";
        static constexpr std::string_view freezeCursor = "freezeCursor";
        static constexpr std::string_view showHUD = "showHUD";
        static constexpr std::string_view edgeGlow = "showEdgeGlow";
        static constexpr std::string_view edgeWidth = "edgeWidth";
        static constexpr std::string_view sensitivity = "sensitivity";
        static constexpr std::string_view activeArea = "activeArea";
        static constexpr std::string_view requiredModifier = "requiredModifier";
        static constexpr std::string_view haptics = "haptics";
        static constexpr std::string_view appearance = "appearance";
        static constexpr std::string_view hasOnboarded = "hasOnboarded";
        static constexpr std::string_view keepKeyboardLightOn = "keepKeyboardLightOn";
        static constexpr std::string_view eyeBreaks = "eyeBreaks";
        static constexpr std::string_view eyeBreakMinutes = "eyeBreakMinutes";
        static constexpr std::string_view eyeBreakSeconds = "eyeBreakSeconds";
        static constexpr std::string_view shareUsage = "shareUsage";
    };

    /// Registers the defaults and loads every setting from `store` (rebuilding and writing back
    /// the gesture map when none can be read). Fires nothing and runs no side effect.
    Preferences(DefaultsStore& store, PreferencesEffects& effects);
    Preferences(const Preferences&) = delete;
    Preferences& operator=(const Preferences&) = delete;

    /// The installed instance, else one created on first use over DefaultsStore::standard(), with
    /// the effects the composition root installs (PreferencesEffects::install), whenever it
    /// installs them.
    static Preferences& shared() { return Shared<Preferences>::get(); }
    static void setShared(Preferences* preferences) { Shared<Preferences>::install(preferences); }

    /// Fires before each change of any setting, so observers still read the old value.
    Signal<> willChange;

    bool enabled() const { return enabled_; }
    const GestureMap& map() const { return map_; }
    bool screenshotToClipboard() const { return screenshotToClipboard_; }
    bool reverse() const { return reverse_; }
    bool preciseSliding() const { return preciseSliding_; }
    bool freezeCursor() const { return freezeCursor_; }
    bool showHUD() const { return showHUD_; }
    bool edgeGlow() const { return edgeGlow_; }
    double edgeWidth() const { return edgeWidth_; }
    double sensitivity() const { return sensitivity_; }
    ActiveArea activeArea() const { return activeArea_; }
    RequiredModifier requiredModifier() const { return requiredModifier_; }
    HapticStrength haptics() const { return haptics_; }
    AppearanceMode appearance() const { return appearance_; }
    bool hasOnboarded() const { return hasOnboarded_; }
    bool keepKeyboardLightOn() const { return keepKeyboardLightOn_; }
    bool eyeBreaks() const { return eyeBreaks_; }
    std::int64_t eyeBreakMinutes() const { return eyeBreakMinutes_; }
    std::int64_t eyeBreakSeconds() const { return eyeBreakSeconds_; }
    bool shareUsage() const { return shareUsage_; }

    // No setter checks or clamps: the settings window offers the ranges.
    void setEnabled(bool v);
    /// Written as JSON data.
    void setMap(GestureMap v);
    void setScreenshotToClipboard(bool v);
    void setReverse(bool v);
    void setPreciseSliding(bool v);
    void setFreezeCursor(bool v);
    void setShowHUD(bool v);
    void setEdgeGlow(bool v);
    void setEdgeWidth(double v);
    void setSensitivity(double v);
    void setActiveArea(ActiveArea v);
    void setRequiredModifier(RequiredModifier v);
    void setHaptics(HapticStrength v);
    /// Then applies the appearance.
    void setAppearance(AppearanceMode v);
    void setHasOnboarded(bool v);
    /// Then suspends or hands back the keyboard light's idle dimming.
    void setKeepKeyboardLightOn(bool v);
    /// Then restarts the eye-break count, on and off alike.
    void setEyeBreaks(bool v);
    /// Then restarts the eye-break count.
    void setEyeBreakMinutes(std::int64_t v);
    void setEyeBreakSeconds(std::int64_t v);
    /// Then, when turned on, sends the usage count if one is due.
    void setShareUsage(bool v);

    /// Takes up values the store holds that differ from the settings' own (the user edited the
    /// file), each through its full change sequence, as if set in the window.
    void takeUpStoredValues();

    /// Restores the default map and the gesture feel settings, each through its full change
    /// sequence; the other eleven settings stay as they are.
    void resetGestures();

    /// The recogniser's configuration for the current settings and map.
    EdgeConfig edgeConfig() const;

private:
    template <class T>
    struct Setting;
    struct Table;

    static DefaultsStore& withDefaults(DefaultsStore& d);
    template <class T>
    T load(const Setting<T>& setting) const;
    GestureMap loadedMap();
    static GestureMap migratedMap(const DefaultsStore& d);

    template <class T, class Write>
    void change(T& field, T value, Write&& write);
    template <class T>
    void set(const Setting<T>& setting, std::type_identity_t<T> value);
    template <class T>
    void takeUpStored(const Setting<T>& setting);

    DefaultsStore& d_;
    PreferencesEffects& effects_;

    // In the order they load; the constructor loads each from the store, defaults included.
    bool enabled_;
    GestureMap map_;
    bool screenshotToClipboard_;
    bool reverse_;
    bool preciseSliding_;
    bool freezeCursor_;
    bool showHUD_;
    bool edgeGlow_;
    double edgeWidth_;
    double sensitivity_;
    ActiveArea activeArea_;
    RequiredModifier requiredModifier_;
    HapticStrength haptics_;
    AppearanceMode appearance_;
    bool hasOnboarded_;
    bool keepKeyboardLightOn_;
    bool eyeBreaks_;
    std::int64_t eyeBreakMinutes_;
    std::int64_t eyeBreakSeconds_;
    bool shareUsage_;
};

/// Over the standard store, with the installed effects.
template <>
Preferences& Shared<Preferences>::fallback();

} // namespace sorrelwick
