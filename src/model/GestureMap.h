// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "actions/GestureAction.h"
#include "actions/SlideTarget.h"
#include "core/RawEnum.h"
#include "recogniser/EdgeVocabulary.h"

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sorrelwick {

/// The user's assignment of gestures: what each slide edge drives and what each tap, swipe and
/// swipe-in runs. A plain value; callers change a copy and assign it whole to Preferences.
struct GestureMap {
    /// Keyed by Corner or PadEdge raw names. Keys that name neither are kept and written back.
    using ActionTable = std::map<std::string, GestureAction, std::less<>>;

    SlideTarget right = SlideTarget::volume;
    SlideTarget left = SlideTarget::brightness;
    SlideTarget top = SlideTarget::keyboardLight;
    GestureAction swipeLeft{ActionKind::previousTrack};
    GestureAction swipeRight{ActionKind::nextTrack};
    GestureAction bottomDoubleTap{ActionKind::playPause};
    GestureAction threeFingerTap{};
    ActionTable doubleTap{{"topRight", GestureAction(ActionKind::mute)},
                          {"topLeft", GestureAction(ActionKind::keyboardLight)}};
    ActionTable tripleTap{{"topRight", GestureAction(ActionKind::screenshotSelection)}};
    ActionTable swipeIn{};

    /// The ready-made maps the settings offer.
    class Preset : public RawEnum<Preset, 4> {
    public:
        enum Value : std::uint8_t { standard, media, windows, sliders };
        static constexpr std::array<std::string_view, 4> rawValues{"standard", "media", "windows", "sliders"};
        constexpr Preset(Value v) noexcept : RawEnum(v) {}
        constexpr operator Value() const noexcept { return static_cast<Value>(index()); }

        std::string_view label() const noexcept;
        std::string_view detail() const noexcept;
        GestureMap map() const;
    };

    SlideTarget slide(SlideEdge edge) const;
    void setSlide(SlideTarget target, SlideEdge edge);

    /// The corner's triple-tap (or double-tap) action; a `none` action when it has no entry.
    GestureAction corner(Corner corner, bool triple) const;
    /// Stores the action under the corner, a `none` action too: the entry is never removed.
    void setCorner(GestureAction action, Corner corner, bool triple);

    /// The edge's swipe-in action; a `none` action when it has no entry. (The field of the same
    /// name holds the table.)
    GestureAction swipeInAction(PadEdge edge) const;
    void setSwipeIn(GestureAction action, PadEdge edge);

    const GestureAction& swipe(bool right) const { return right ? swipeRight : swipeLeft; }

    /// The four single actions, then every entry of doubleTap, tripleTap and swipeIn.
    std::vector<GestureAction> allActions() const;

    /// The JSON text stored under "gestureMap": one object with all ten keys. Texts that are not
    /// UTF-8 keep their bytes (see ActionJson); a table key that is not UTF-8 has its bad bytes
    /// replaced by U+FFFD.
    std::string encoded() const;
    /// Reads a stored map field by field: a field that is absent, null or unreadable keeps its
    /// default. No value when the text is not a JSON object at all.
    static std::optional<GestureMap> decoded(std::string_view text);

    friend bool operator==(const GestureMap&, const GestureMap&) = default;
};

} // namespace sorrelwick
