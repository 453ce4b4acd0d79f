// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/Preferences.h"

#include "model/PreferencesEffects.h"
#include "platform/DefaultsStore.h"

#include <algorithm>
#include <tuple>

namespace sorrelwick {

namespace {

// A view, not a copy: it stays valid only as long as the DefaultsData it points into, which is why
// each caller keeps the bytes alive across the decode.
std::string_view bytesAsText(const DefaultsData& bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// How each kind of setting is written and read: booleans, doubles and integers as themselves,
// enumerations as their raw strings.
DefaultsValue stored(bool v) {
    return v;
}
DefaultsValue stored(double v) {
    return v;
}
DefaultsValue stored(std::int64_t v) {
    return v;
}
// Registering defaults and writing a setting both go through this overload, so the store always
// holds the same raw string that read parses back.
template <RawEnumeration E>
DefaultsValue stored(E e) {
    return e.rawValue();
}

// The ignored third argument only selects the overload by type; for these types an unset key is
// left to the store, and byDefault is not consulted.
bool read(const DefaultsStore& d, std::string_view key, bool) {
    return d.boolean(key);
}
double read(const DefaultsStore& d, std::string_view key, double) {
    return d.floating(key);
}
std::int64_t read(const DefaultsStore& d, std::string_view key, std::int64_t) {
    return d.integer(key);
}
/// A text that is no raw value, or none at all, gives the default.
template <RawEnumeration E>
E read(const DefaultsStore& d, std::string_view key, E byDefault) {
    // For example, an appearance stored as "Dark" fails fromRaw and loads as system, just as a
    // missing or non-text value does.
    auto text = d.text(key);
    if (!text) return byDefault;
    return E::fromRaw(*text).value_or(byDefault);
}

// Raises values that are too small and never lowers values: with least 5, 3 becomes 5 and 30 stays
// 30.
template <std::int64_t least>
std::int64_t atLeast(std::int64_t v) {
    return std::max(least, v);
}

// These adapters give each effect the exact signature void(PreferencesEffects&, T) that
// Setting::effect stores.
void applyAppearance(PreferencesEffects& e, AppearanceMode mode) {
    e.applyAppearance(mode);
}
void keepKeyboardLightOn(PreferencesEffects& e, bool on) {
    e.keepKeyboardLightOn(on);
}
// Templated so the same restart serves both the bool switch and the int64 minutes; the new value
// itself is not used.
template <class T>
void restartEyeBreaks(PreferencesEffects& e, T) {
    e.restartEyeBreaks();
}
// Turning sharing off sends nothing; turning it on only asks for a send if one is due.
void sendUsageWhenOn(PreferencesEffects& e, bool on) {
    if (on) e.sendUsageIfDue();
}

} // namespace

// One stored preference. set, load and takeUpStored need nothing but this row to reach the field,
// the key and the default.
template <class T>
struct Preferences::Setting {
    std::string_view key;
    // A pointer to member, so one constexpr row can reach the field of any Preferences object.
    T Preferences::*field;
    T byDefault;
    /// Applied to the value read when the settings load; setting a value never checks it.
    T (*onLoad)(T) = nullptr;
    /// Run after the write, with the new value.
    void (*effect)(PreferencesEffects&, T) = nullptr;
};

// Every setting but the map, once: key, field, registered default, load rule, side effect.
struct Preferences::Table {
    using P = Preferences;
    template <class T>
    using S = Setting<T>;

    static constexpr S<bool> enabled{Keys::enabled, &P::enabled_, true};
    static constexpr S<bool> screenshotToClipboard{Keys::screenshotToClipboard, &P::screenshotToClipboard_,
                                                   false};
    static constexpr S<bool> reverse{Keys::reverse, &P::reverse_, false};
    static constexpr S<bool> preciseSliding{Keys::preciseSliding, &P::preciseSliding_, false};
    static constexpr S<bool> freezeCursor{Keys::freezeCursor, &P::freezeCursor_, true};
    static constexpr S<bool> showHUD{Keys::showHUD, &P::showHUD_, true};
    static constexpr S<bool> edgeGlow{Keys::edgeGlow, &P::edgeGlow_, true};
    static constexpr S<double> edgeWidth{Keys::edgeWidth, &P::edgeWidth_, 0.05};
    static constexpr S<double> sensitivity{Keys::sensitivity, &P::sensitivity_, 1.0};
    static constexpr S<ActiveArea> activeArea{Keys::activeArea, &P::activeArea_, ActiveArea::whole};
    static constexpr S<RequiredModifier> requiredModifier{Keys::requiredModifier, &P::requiredModifier_,
                                                          RequiredModifier::none};
    static constexpr S<HapticStrength> haptics{Keys::haptics, &P::haptics_, HapticStrength::medium};
    // The effect runs only through set. Loading in the constructor reads the value without
    // applying the look.
    static constexpr S<AppearanceMode> appearance{Keys::appearance, &P::appearance_, AppearanceMode::system,
                                                  nullptr, applyAppearance};
    static constexpr S<bool> hasOnboarded{Keys::hasOnboarded, &P::hasOnboarded_, false};
    static constexpr S<bool> keepKeyboardLightOn{Keys::keepKeyboardLightOn, &P::keepKeyboardLightOn_, false,
                                                 nullptr, sorrelwick::keepKeyboardLightOn};
    static constexpr S<bool> eyeBreaks{Keys::eyeBreaks, &P::eyeBreaks_, false, nullptr,
                                       restartEyeBreaks<bool>};
    // Minutes below 1 load as 1, and changing minutes restarts eye breaks. Seconds below 5 load as
    // 5, but changing them restarts nothing.
    static constexpr S<std::int64_t> eyeBreakMinutes{Keys::eyeBreakMinutes, &P::eyeBreakMinutes_, 20,
                                                     atLeast<1>, restartEyeBreaks<std::int64_t>};
    static constexpr S<std::int64_t> eyeBreakSeconds{Keys::eyeBreakSeconds, &P::eyeBreakSeconds_, 20,
                                                     atLeast<5>};
    static constexpr S<bool> shareUsage{Keys::shareUsage, &P::shareUsage_, true, nullptr, sendUsageWhenOn};

    /// Registered in this order.
    static constexpr std::tuple all{enabled,
                                    screenshotToClipboard,
                                    reverse,
                                    preciseSliding,
                                    freezeCursor,
                                    showHUD,
                                    edgeGlow,
                                    edgeWidth,
                                    sensitivity,
                                    activeArea,
                                    requiredModifier,
                                    haptics,
                                    appearance,
                                    hasOnboarded,
                                    keepKeyboardLightOn,
                                    eyeBreaks,
                                    eyeBreakMinutes,
                                    eyeBreakSeconds,
                                    shareUsage};
    /// What `resetGestures` puts back, after the map.
    static constexpr std::tuple gestureFeel{reverse,     preciseSliding, freezeCursor,     edgeWidth,
                                            sensitivity, activeArea,     requiredModifier, haptics};
};

// Every field is loaded here, in declaration order: `enabled`, the map, then the table's order.
Preferences::Preferences(DefaultsStore& store, PreferencesEffects& effects)
    : d_(withDefaults(store)), effects_(effects), enabled_(load(Table::enabled)), map_(loadedMap()),
      screenshotToClipboard_(load(Table::screenshotToClipboard)), reverse_(load(Table::reverse)),
      preciseSliding_(load(Table::preciseSliding)), freezeCursor_(load(Table::freezeCursor)),
      showHUD_(load(Table::showHUD)), edgeGlow_(load(Table::edgeGlow)), edgeWidth_(load(Table::edgeWidth)),
      sensitivity_(load(Table::sensitivity)), activeArea_(load(Table::activeArea)),
      requiredModifier_(load(Table::requiredModifier)), haptics_(load(Table::haptics)),
      appearance_(load(Table::appearance)), hasOnboarded_(load(Table::hasOnboarded)),
      keepKeyboardLightOn_(load(Table::keepKeyboardLightOn)), eyeBreaks_(load(Table::eyeBreaks)),
      eyeBreakMinutes_(load(Table::eyeBreakMinutes)), eyeBreakSeconds_(load(Table::eyeBreakSeconds)),
      shareUsage_(load(Table::shareUsage)) {}

// Called to initialise d_, the first member in the list, so every default is registered before any
// load that follows reads through d_.
DefaultsStore& Preferences::withDefaults(DefaultsStore& d) {
    DefaultsDictionary defaults;
    // The fold emplaces each row's key with its default, in stored form. The gesture map has no
    // row here, so it gets no registered default.
    std::apply([&](const auto&... s) { (defaults.emplace(s.key, stored(s.byDefault)), ...); }, Table::all);
    d.registerDefaults(defaults);
    return d;
}

template <class T>
T Preferences::load(const Setting<T>& s) const {
    // The store is read first and then clamped: a stored eyeBreakSeconds of 2 loads as 5, while
    // the store still holds 2.
    T value = read(d_, s.key, s.byDefault);
    return s.onLoad ? s.onLoad(value) : value;
}

// Stored bytes that decode win, even if some fields inside them fall back to defaults. Only a
// missing value or one that is not a JSON object leads to migration.
GestureMap Preferences::loadedMap() {
    if (auto bytes = d_.data(Keys::map)) {
        if (auto stored = GestureMap::decoded(bytesAsText(*bytes))) return std::move(*stored);
    }
    // The migrated map is written back at once, so later loads find gestureMap and never migrate
    // again.
    GestureMap rebuilt = migratedMap(d_);
    std::string text = rebuilt.encoded();
    d_.set(Keys::map, DefaultsData(text.begin(), text.end()));
    return rebuilt;
}

// Starts from the default map and adjusts it from legacy keys; when no legacy key is present at
// all, the result equals the default map.
GestureMap Preferences::migratedMap(const DefaultsStore& d) {
    GestureMap m;
    // A legacy switch counts as on unless a boolean says otherwise.
    auto flag = [&](std::string_view key) {
        auto v = d.object(key);
        const bool* b = v ? v->getIf<bool>() : nullptr;
        // A missing key gives true, and so does a value of another type: an integer 0 still counts
        // as on.
        return b ? *b : true;
    };
    bool swap = d.boolean("swapSides");
    bool volume = flag("volumeEdge");
    bool brightness = flag("brightnessEdge");
    SlideTarget volumeOrOff = volume ? SlideTarget::volume : SlideTarget::off;
    SlideTarget brightnessOrOff = brightness ? SlideTarget::brightness : SlideTarget::off;
    // For example, with swap on, volume on and brightness off, right becomes off and left becomes
    // volume.
    m.right = swap ? brightnessOrOff : volumeOrOff;
    m.left = swap ? volumeOrOff : brightnessOrOff;
    m.top = flag("keyboardEdge") ? SlideTarget::keyboardLight : SlideTarget::off;
    // With the media strip off, both swipes and the bottom double-tap become none actions.
    if (!flag("mediaStrip")) {
        m.swipeLeft = GestureAction();
        m.swipeRight = GestureAction();
        m.bottomDoubleTap = GestureAction();
    }
    // When corners are off, each migrated entry is still written but with a none action, so the
    // corner keys stay in the tables.
    bool on = flag("cornersEnabled");
    // The legacy double-tap table is read first, then the triple-tap table; each goes into its own
    // GestureMap table.
    for (auto [key, triple] : {std::pair{"cornerActions", false}, {"cornerTripleActions", true}}) {
        auto v = d.object(key);
        const DefaultsDictionary* table = v ? v->getIf<DefaultsDictionary>() : nullptr;
        if (!table) continue;
        bool allText = true;
        for (const auto& entry : *table)
            allText = allText && entry.second.holds<std::string>();
        // A single non-string value skips that whole legacy table, unlike the per-entry skip
        // below.
        if (!allText) continue;
        for (const auto& [cornerName, kindName] : *table) {
            auto corner = Corner::fromRaw(cornerName);
            auto kind = ActionKind::fromRaw(*kindName.getIf<std::string>());
            // Unknown corner names or action names drop only their own entry.
            if (!corner || !kind) continue;
            m.setCorner(GestureAction(on ? *kind : ActionKind(ActionKind::none)), *corner, triple);
        }
    }
    return m;
}

// willChange fires before the field changes, so listeners still see the old value. Nothing
// compares the two values: setting the current value again still emits the signal and writes.
template <class T, class Write>
void Preferences::change(T& field, T value, Write&& write) {
    willChange.emit();
    field = std::move(value);
    write(field);
}

template <class T>
void Preferences::set(const Setting<T>& s, std::type_identity_t<T> value) {
    // The write uses the stored form, the same one that withDefaults registered.
    change(this->*s.field, std::move(value), [&](const T& v) { d_.set(s.key, stored(v)); });
    // The effect receives the field after the assignment, so it sees the new value.
    if (s.effect) s.effect(effects_, this->*s.field);
}

// Each setter below goes through set with its table row, so the signal, the write and any effect
// happen in the same order for every setting.
void Preferences::setEnabled(bool v) {
    set(Table::enabled, v);
}

// The map is written as JSON text in data bytes, the form that loadedMap and takeUpStoredValues
// decode. It has no effect hook.
void Preferences::setMap(GestureMap v) {
    change(map_, std::move(v), [&](const GestureMap& m) {
        std::string text = m.encoded();
        d_.set(Keys::map, DefaultsData(text.begin(), text.end()));
    });
}

void Preferences::setScreenshotToClipboard(bool v) {
    set(Table::screenshotToClipboard, v);
}

void Preferences::setReverse(bool v) {
    set(Table::reverse, v);
}

void Preferences::setPreciseSliding(bool v) {
    set(Table::preciseSliding, v);
}

void Preferences::setFreezeCursor(bool v) {
    set(Table::freezeCursor, v);
}

void Preferences::setShowHUD(bool v) {
    set(Table::showHUD, v);
}

void Preferences::setEdgeGlow(bool v) {
    set(Table::edgeGlow, v);
}

void Preferences::setEdgeWidth(double v) {
    set(Table::edgeWidth, v);
}

void Preferences::setSensitivity(double v) {
    set(Table::sensitivity, v);
}

void Preferences::setActiveArea(ActiveArea v) {
    set(Table::activeArea, v);
}

void Preferences::setRequiredModifier(RequiredModifier v) {
    set(Table::requiredModifier, v);
}

void Preferences::setHaptics(HapticStrength v) {
    set(Table::haptics, v);
}

void Preferences::setAppearance(AppearanceMode v) {
    set(Table::appearance, v);
}

void Preferences::setHasOnboarded(bool v) {
    set(Table::hasOnboarded, v);
}

void Preferences::setKeepKeyboardLightOn(bool v) {
    set(Table::keepKeyboardLightOn, v);
}

void Preferences::setEyeBreaks(bool v) {
    set(Table::eyeBreaks, v);
}

void Preferences::setEyeBreakMinutes(std::int64_t v) {
    set(Table::eyeBreakMinutes, v);
}

void Preferences::setEyeBreakSeconds(std::int64_t v) {
    set(Table::eyeBreakSeconds, v);
}

void Preferences::setShareUsage(bool v) {
    set(Table::shareUsage, v);
}

// Goes through load, so clamps apply. With eyeBreakMinutes stored as 0 and the field at 20, load
// gives 1, and set writes 1 back and restarts eye breaks.
template <class T>
void Preferences::takeUpStored(const Setting<T>& s) {
    T value = load(s);
    // Writing only on a difference leaves equal settings alone: there is no willChange and no
    // effect.
    if (!(value == this->*s.field)) set(s, value);
}

// Settings are taken up in table order, then the map. The map is taken only when it decodes and
// differs; an undecodable value is left as it is, with no migration.
void Preferences::takeUpStoredValues() {
    std::apply([this](const auto&... s) { (takeUpStored(s), ...); }, Table::all);
    if (auto bytes = d_.data(Keys::map))
        if (auto stored = GestureMap::decoded(bytesAsText(*bytes)); stored && !(*stored == map_))
            setMap(std::move(*stored));
}

// The map is reset first, then only the gestureFeel rows. Enabled, appearance, eye breaks and the
// other rows keep their values. Each reset goes through set, so each one emits willChange and
// writes.
void Preferences::resetGestures() {
    setMap(GestureMap());
    std::apply([this](const auto&... s) { (set(s, s.byDefault), ...); }, Table::gestureFeel);
}

// Builds the recogniser's configuration from the current fields; the doubles are narrowed to
// float.
EdgeConfig Preferences::edgeConfig() const {
    EnumSet<SlideEdge> slideEdges;
    for (SlideEdge e : SlideEdge::allCases())
        if (map_.slide(e) != SlideTarget::off) slideEdges.insert(e);
    EnumSet<PadEdge> swipeIn;
    for (PadEdge e : PadEdge::allCases())
        if (map_.swipeInAction(e).isSet()) swipeIn.insert(e);
    EnumSet<Corner> activeCorners, tripleCorners;
    for (Corner c : Corner::allCases()) {
        bool triple = map_.corner(c, true).isSet();
        if (triple) tripleCorners.insert(c);
        // A corner with only a triple-tap action still counts as active: triple set and double
        // unset puts the corner in both sets.
        if (triple || map_.corner(c, false).isSet()) activeCorners.insert(c);
    }
    // Aggregate initialisation is positional, so these values must follow EdgeConfig's member
    // order. The bottom-swipe flag is true when either swipe action is set.
    return EdgeConfig{
        enabled_,
        static_cast<float>(edgeWidth_),
        activeArea_,
        reverse_,
        static_cast<float>(sensitivity_),
        slideEdges,
        map_.swipeLeft.isSet() || map_.swipeRight.isSet(),
        map_.bottomDoubleTap.isSet(),
        map_.threeFingerTap.isSet(),
        swipeIn,
        activeCorners,
        tripleCorners,
        requiredModifier_,
    };
}

} // namespace sorrelwick
