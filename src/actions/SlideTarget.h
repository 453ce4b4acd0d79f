// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "actions/KeyCombo.h"
#include "core/RawEnum.h"
#include "recogniser/EdgeVocabulary.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sorrelwick {

/// What a slide edge drives: a level, or a stepper that presses one key combination per step.
/// Raw values are the case names and are persisted in the gesture map.
class SlideTarget : public RawEnum<SlideTarget, 10> {
public:
    enum Value : std::uint8_t {
        off,
        volume,
        brightness,
        keyboardLight,
        browserTabs,
        videoScrub,
        zoom,
        spaces,
        undoRedo,
        scrollPage,
    };
    static constexpr std::array<std::string_view, 10> rawValues{
        "off",        "volume", "brightness", "keyboardLight", "browserTabs",
        "videoScrub", "zoom",   "spaces",     "undoRedo",      "scrollPage"};

    /// The keys a stepper presses: `inc` per whole step of positive distance, `dec` per negative one.
    struct StepKeys {
        KeyCombo dec;
        KeyCombo inc;
        friend bool operator==(const StepKeys&, const StepKeys&) = default;
    };

    /// The level targets and the steppers, in case order.
    static constexpr std::array<SlideTarget, 3> levels() noexcept {
        return {volume, brightness, keyboardLight};
    }
    static constexpr std::array<SlideTarget, 6> steppers() noexcept {
        return {browserTabs, videoScrub, zoom, spaces, undoRedo, scrollPage};
    }

    constexpr SlideTarget(Value v) noexcept : RawEnum(v) {}
    constexpr operator Value() const noexcept { return static_cast<Value>(index()); }

    constexpr std::string_view label() const noexcept { return rows[index()].label; }
    constexpr std::string_view shortLabel() const noexcept { return rows[index()].shortLabel; }
    /// A system symbol name.
    constexpr std::string_view symbol() const noexcept { return rows[index()].symbol; }

    /// The level control a level target drives; none for `off` and the steppers.
    constexpr std::optional<EdgeControl> level() const noexcept {
        switch (*this) {
        case volume:
            return EdgeControl::volume;
        case brightness:
            return EdgeControl::brightness;
        case keyboardLight:
            return EdgeControl::keyboard;
        default:
            return std::nullopt;
        }
    }

    /// The keys of a stepper; none for `off` and the levels.
    std::optional<StepKeys> stepKeys() const;

    /// "Up: <inc> · Down: <dec>" (or Right/Left on a horizontal edge), for steppers only.
    std::optional<std::string> directions(bool horizontal) const;

private:
    struct Row {
        std::string_view label;
        std::string_view shortLabel;
        std::string_view symbol;
    };
    static constexpr std::array<Row, 10> rows{{
        {"Nothing", "Nothing", "plus"},
        {"Volume", "Volume", "speaker.wave.2.fill"},
        {"Display brightness", "Brightness", "sun.max.fill"},
        {"Keyboard light", "Keyboard light", "light.max"},
        {"Switch tabs", "Switch tabs", "square.on.square"},
        {"Skip back / forward in video", "Video skip", "goforward.10"},
        {"Zoom in / out", "Zoom", "plus.magnifyingglass"},
        {"Switch desktops", "Switch desktops", "rectangle.split.3x1"},
        {"Undo / redo", "Undo / redo", "arrow.uturn.backward"},
        {"Page up / down", "Page up / down", "doc.text"},
    }};
};

} // namespace sorrelwick
