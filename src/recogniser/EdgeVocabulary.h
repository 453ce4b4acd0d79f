// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/RawEnum.h"

#include <array>
#include <string_view>

namespace sorrelwick {

/// The four trackpad edges; keys swipe-ins in the gesture map.
class PadEdge : public RawEnum<PadEdge, 4> {
public:
    enum Value : std::uint8_t { left, right, top, bottom };
    static constexpr std::array<std::string_view, 4> rawValues{"left", "right", "top", "bottom"};
    constexpr PadEdge(Value v) noexcept : RawEnum(v) {}
    constexpr operator Value() const noexcept { return static_cast<Value>(index()); }

    /// The name the cheat sheet shows: the raw value.
    constexpr std::string_view label() const noexcept { return rawValue(); }
    /// A system symbol name: an arrow from this edge into the pad.
    constexpr std::string_view inwardArrow() const noexcept {
        constexpr std::array<std::string_view, 4> arrows{"arrow.right", "arrow.left", "arrow.down",
                                                         "arrow.up"};
        return arrows[index()];
    }
};

/// The three edges that carry slides.
class SlideEdge : public RawEnum<SlideEdge, 3> {
public:
    enum Value : std::uint8_t { left, right, top };
    static constexpr std::array<std::string_view, 3> rawValues{"left", "right", "top"};
    constexpr SlideEdge(Value v) noexcept : RawEnum(v) {}
    constexpr operator Value() const noexcept { return static_cast<Value>(index()); }

    /// The pad edge of the same name.
    constexpr PadEdge padEdge() const noexcept {
        switch (*this) {
        case left:
            return PadEdge::left;
        case right:
            return PadEdge::right;
        case top:
            break;
        }
        return PadEdge::top;
    }
};

/// The four corners; keys corner taps in the gesture map.
class Corner : public RawEnum<Corner, 4> {
public:
    enum Value : std::uint8_t { topLeft, topRight, bottomLeft, bottomRight };
    static constexpr std::array<std::string_view, 4> rawValues{"topLeft", "topRight", "bottomLeft",
                                                               "bottomRight"};
    static constexpr std::array<std::string_view, 4> labels{"Top-left", "Top-right", "Bottom-left",
                                                            "Bottom-right"};
    constexpr Corner(Value v) noexcept : RawEnum(v) {}
    constexpr operator Value() const noexcept { return static_cast<Value>(index()); }

    constexpr std::string_view label() const noexcept { return labels[index()]; }
};

/// The three level controls.
class EdgeControl : public RawEnum<EdgeControl, 3> {
public:
    enum Value : std::uint8_t { volume, brightness, keyboard };
    static constexpr std::array<std::string_view, 3> rawValues{"volume", "brightness", "keyboard"};
    constexpr EdgeControl(Value v) noexcept : RawEnum(v) {}
    constexpr operator Value() const noexcept { return static_cast<Value>(index()); }
};

/// How much of a side edge's height, counted from the bottom, accepts slide starts.
class ActiveArea : public RawEnum<ActiveArea, 4> {
public:
    enum Value : std::uint8_t { whole, threeQuarters, half, quarter };
    static constexpr std::array<std::string_view, 4> rawValues{"whole", "threeQuarters", "half", "quarter"};
    static constexpr std::array<std::string_view, 4> labels{"Whole height", "Bottom 3/4", "Bottom half",
                                                            "Bottom quarter"};
    constexpr ActiveArea(Value v) noexcept : RawEnum(v) {}
    constexpr operator Value() const noexcept { return static_cast<Value>(index()); }

    constexpr std::string_view label() const noexcept { return labels[index()]; }
    /// The highest y at which a side-edge slide may start.
    constexpr float top() const noexcept {
        constexpr std::array<float, 4> tops{1.0f, 0.75f, 0.5f, 0.25f};
        return tops[index()];
    }
};

/// A modifier key that must be held for a new touch to become a gesture.
class RequiredModifier : public RawEnum<RequiredModifier, 3> {
public:
    enum Value : std::uint8_t { none, fn, option };
    static constexpr std::array<std::string_view, 3> rawValues{"none", "fn", "option"};
    static constexpr std::array<std::string_view, 3> labels{"Nothing", "Fn", "Alt"};
    constexpr RequiredModifier(Value v) noexcept : RawEnum(v) {}
    constexpr operator Value() const noexcept { return static_cast<Value>(index()); }

    constexpr std::string_view label() const noexcept { return labels[index()]; }
};

} // namespace sorrelwick
