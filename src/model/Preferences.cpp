#include "model/Preferences.h"

#include "model/PreferencesEffects.h"
#include "platform/DefaultsStore.h"

namespace sorrelwick {

namespace {

std::string_view bytesAsText(const DefaultsData& bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

template <class E>
E enumeration(const DefaultsStore& d, std::string_view key, E fallback) {
    auto text = d.text(key);
    if (!text) return fallback;
    return E::fromRaw(*text).value_or(fallback);
}

DefaultsValue raw(auto e) {
    return DefaultsValue(e.rawValue());
}

} // namespace

Preferences::Preferences(DefaultsStore& store, PreferencesEffects& effects) : d_(store), effects_(effects) {
    d_.registerDefaults({
        {std::string(Keys::enabled), true},
        {std::string(Keys::screenshotToClipboard), false},
        {std::string(Keys::reverse), false},
        {std::string(Keys::preciseSliding), false},
        {std::string(Keys::freezeCursor), true},
        {std::string(Keys::showHUD), true},
        {std::string(Keys::edgeGlow), true},
        {std::string(Keys::edgeWidth), 0.05},
        {std::string(Keys::sensitivity), 1.0},
        {std::string(Keys::activeArea), raw(ActiveArea(ActiveArea::whole))},
        {std::string(Keys::requiredModifier), raw(RequiredModifier(RequiredModifier::none))},
        {std::string(Keys::haptics), raw(HapticStrength(HapticStrength::medium))},
        {std::string(Keys::appearance), raw(AppearanceMode(AppearanceMode::system))},
        {std::string(Keys::hasOnboarded), false},
        {std::string(Keys::keepKeyboardLightOn), false},
        {std::string(Keys::eyeBreaks), false},
        {std::string(Keys::eyeBreakMinutes), 20},
        {std::string(Keys::eyeBreakSeconds), 20},
        {std::string(Keys::shareUsage), true},
    });

    enabled_ = d_.boolean(Keys::enabled);
    loadMap();
    screenshotToClipboard_ = d_.boolean(Keys::screenshotToClipboard);
    reverse_ = d_.boolean(Keys::reverse);
    preciseSliding_ = d_.boolean(Keys::preciseSliding);
    freezeCursor_ = d_.boolean(Keys::freezeCursor);
    showHUD_ = d_.boolean(Keys::showHUD);
    edgeGlow_ = d_.boolean(Keys::edgeGlow);
    edgeWidth_ = d_.floating(Keys::edgeWidth);
    sensitivity_ = d_.floating(Keys::sensitivity);
    activeArea_ = enumeration(d_, Keys::activeArea, ActiveArea(ActiveArea::whole));
    requiredModifier_ = enumeration(d_, Keys::requiredModifier, RequiredModifier(RequiredModifier::none));
    haptics_ = enumeration(d_, Keys::haptics, HapticStrength(HapticStrength::medium));
    appearance_ = enumeration(d_, Keys::appearance, AppearanceMode(AppearanceMode::system));
    hasOnboarded_ = d_.boolean(Keys::hasOnboarded);
    keepKeyboardLightOn_ = d_.boolean(Keys::keepKeyboardLightOn);
    eyeBreaks_ = d_.boolean(Keys::eyeBreaks);
    eyeBreakMinutes_ = std::max<std::int64_t>(1, d_.integer(Keys::eyeBreakMinutes));
    eyeBreakSeconds_ = std::max<std::int64_t>(5, d_.integer(Keys::eyeBreakSeconds));
    shareUsage_ = d_.boolean(Keys::shareUsage);
}

void Preferences::loadMap() {
    if (auto bytes = d_.data(Keys::map)) {
        if (auto stored = GestureMap::decoded(bytesAsText(*bytes))) {
            map_ = std::move(*stored);
            return;
        }
    }
    map_ = migratedMap(d_);
    std::string text = map_.encoded();
    d_.set(Keys::map, DefaultsData(text.begin(), text.end()));
}

GestureMap Preferences::migratedMap(const DefaultsStore& d) {
    GestureMap m;
    // A legacy switch counts as on unless a boolean says otherwise.
    auto flag = [&](std::string_view key) {
        auto v = d.object(key);
        const bool* b = v ? v->getIf<bool>() : nullptr;
        return b ? *b : true;
    };
    bool swap = d.boolean("swapSides");
    bool volume = flag("volumeEdge");
    bool brightness = flag("brightnessEdge");
    SlideTarget volumeOrOff = volume ? SlideTarget::volume : SlideTarget::off;
    SlideTarget brightnessOrOff = brightness ? SlideTarget::brightness : SlideTarget::off;
    m.right = swap ? brightnessOrOff : volumeOrOff;
    m.left = swap ? volumeOrOff : brightnessOrOff;
    m.top = flag("keyboardEdge") ? SlideTarget::keyboardLight : SlideTarget::off;
    if (!flag("mediaStrip")) {
        m.swipeLeft = GestureAction();
        m.swipeRight = GestureAction();
        m.bottomDoubleTap = GestureAction();
    }
    bool on = flag("cornersEnabled");
    for (auto [key, triple] : {std::pair{"cornerActions", false}, {"cornerTripleActions", true}}) {
        auto v = d.object(key);
        const DefaultsDictionary* table = v ? v->getIf<DefaultsDictionary>() : nullptr;
        if (!table) continue;
        bool allText = true;
        for (const auto& entry : *table)
            allText = allText && entry.second.holds<std::string>();
        if (!allText) continue;
        for (const auto& [cornerName, kindName] : *table) {
            auto corner = Corner::fromRaw(cornerName);
            auto kind = ActionKind::fromRaw(*kindName.getIf<std::string>());
            if (!corner || !kind) continue;
            m.setCorner(GestureAction(on ? *kind : ActionKind(ActionKind::none)), *corner, triple);
        }
    }
    return m;
}

template <class T, class Write>
void Preferences::change(T& field, T value, Write&& write) {
    willChange.emit();
    field = std::move(value);
    write(field);
}

void Preferences::setEnabled(bool v) {
    change(enabled_, v, [&](bool x) { d_.set(Keys::enabled, x); });
}

void Preferences::setMap(GestureMap v) {
    change(map_, std::move(v), [&](const GestureMap& m) {
        std::string text = m.encoded();
        d_.set(Keys::map, DefaultsData(text.begin(), text.end()));
    });
}

void Preferences::setScreenshotToClipboard(bool v) {
    change(screenshotToClipboard_, v, [&](bool x) { d_.set(Keys::screenshotToClipboard, x); });
}

void Preferences::setReverse(bool v) {
    change(reverse_, v, [&](bool x) { d_.set(Keys::reverse, x); });
}

void Preferences::setPreciseSliding(bool v) {
    change(preciseSliding_, v, [&](bool x) { d_.set(Keys::preciseSliding, x); });
}

void Preferences::setFreezeCursor(bool v) {
    change(freezeCursor_, v, [&](bool x) { d_.set(Keys::freezeCursor, x); });
}

void Preferences::setShowHUD(bool v) {
    change(showHUD_, v, [&](bool x) { d_.set(Keys::showHUD, x); });
}

void Preferences::setEdgeGlow(bool v) {
    change(edgeGlow_, v, [&](bool x) { d_.set(Keys::edgeGlow, x); });
}

void Preferences::setEdgeWidth(double v) {
    change(edgeWidth_, v, [&](double x) { d_.set(Keys::edgeWidth, x); });
}

void Preferences::setSensitivity(double v) {
    change(sensitivity_, v, [&](double x) { d_.set(Keys::sensitivity, x); });
}

void Preferences::setActiveArea(ActiveArea v) {
    change(activeArea_, v, [&](ActiveArea x) { d_.set(Keys::activeArea, raw(x)); });
}

void Preferences::setRequiredModifier(RequiredModifier v) {
    change(requiredModifier_, v, [&](RequiredModifier x) { d_.set(Keys::requiredModifier, raw(x)); });
}

void Preferences::setHaptics(HapticStrength v) {
    change(haptics_, v, [&](HapticStrength x) { d_.set(Keys::haptics, raw(x)); });
}

void Preferences::setAppearance(AppearanceMode v) {
    change(appearance_, v, [&](AppearanceMode x) { d_.set(Keys::appearance, raw(x)); });
    effects_.applyAppearance(appearance_);
}

void Preferences::setHasOnboarded(bool v) {
    change(hasOnboarded_, v, [&](bool x) { d_.set(Keys::hasOnboarded, x); });
}

void Preferences::setKeepKeyboardLightOn(bool v) {
    change(keepKeyboardLightOn_, v, [&](bool x) { d_.set(Keys::keepKeyboardLightOn, x); });
    effects_.keepKeyboardLightOn(keepKeyboardLightOn_);
}

void Preferences::setEyeBreaks(bool v) {
    change(eyeBreaks_, v, [&](bool x) { d_.set(Keys::eyeBreaks, x); });
    effects_.restartEyeBreaks();
}

void Preferences::setEyeBreakMinutes(std::int64_t v) {
    change(eyeBreakMinutes_, v, [&](std::int64_t x) { d_.set(Keys::eyeBreakMinutes, DefaultsValue(x)); });
    effects_.restartEyeBreaks();
}

void Preferences::setEyeBreakSeconds(std::int64_t v) {
    change(eyeBreakSeconds_, v, [&](std::int64_t x) { d_.set(Keys::eyeBreakSeconds, DefaultsValue(x)); });
}

void Preferences::setShareUsage(bool v) {
    change(shareUsage_, v, [&](bool x) { d_.set(Keys::shareUsage, x); });
    if (shareUsage_) effects_.sendUsageIfDue();
}

void Preferences::resetGestures() {
    setMap(GestureMap());
    setReverse(false);
    setPreciseSliding(false);
    setFreezeCursor(true);
    setEdgeWidth(0.05);
    setSensitivity(1.0);
    setActiveArea(ActiveArea::whole);
    setRequiredModifier(RequiredModifier::none);
    setHaptics(HapticStrength::medium);
}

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
        if (triple || map_.corner(c, false).isSet()) activeCorners.insert(c);
    }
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
