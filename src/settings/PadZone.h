// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "actions/ActionKind.h"
#include "core/Hash.h"
#include "recogniser/EdgeVocabulary.h"

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <variant>

namespace sorrelwick {

/// The action a swipe-in from `edge` gets when it is switched on, and the one the inspector
/// proposes while it has none.
constexpr ActionKind suggested(PadEdge edge) noexcept {
    constexpr std::array<ActionKind, 4> kinds{ActionKind::snapLeft, ActionKind::snapRight,
                                              ActionKind::missionControl, ActionKind::showDesktop};
    return kinds[edge.index()];
}

/// One clickable zone of the drawn trackpad: the three slide edges, the bottom edge, the four
/// corners, the three-finger tap and the four swipe-ins. Compared and hashed by value.
class PadZone {
public:
    struct Right {
        friend bool operator==(Right, Right) = default;
    };
    struct Left {
        friend bool operator==(Left, Left) = default;
    };
    struct Top {
        friend bool operator==(Top, Top) = default;
    };
    struct Bottom {
        friend bool operator==(Bottom, Bottom) = default;
    };
    struct AtCorner {
        Corner corner;
        friend bool operator==(AtCorner a, AtCorner b) { return a.corner == b.corner; }
    };
    struct Fingers {
        friend bool operator==(Fingers, Fingers) = default;
    };
    struct SwipeIn {
        PadEdge edge;
        friend bool operator==(SwipeIn a, SwipeIn b) { return a.edge == b.edge; }
    };
    /// The alternatives in their declared order.
    using Value = std::variant<Right, Left, Top, Bottom, AtCorner, Fingers, SwipeIn>;

    constexpr PadZone(Value value) : value_(value) {}

    static constexpr PadZone right() { return PadZone(Right{}); }
    static constexpr PadZone left() { return PadZone(Left{}); }
    static constexpr PadZone top() { return PadZone(Top{}); }
    static constexpr PadZone bottom() { return PadZone(Bottom{}); }
    static constexpr PadZone corner(Corner c) { return PadZone(AtCorner{c}); }
    static constexpr PadZone fingers() { return PadZone(Fingers{}); }
    static constexpr PadZone swipeIn(PadEdge e) { return PadZone(SwipeIn{e}); }

    /// All thirteen, alternatives in order, corners and edges in their case order.
    static std::array<PadZone, 13> all();

    const Value& value() const { return value_; }
    template <class Alternative>
    const Alternative* getIf() const {
        return std::get_if<Alternative>(&value_);
    }

    /// The slide edge of the three slide-edge zones; no value for the others.
    std::optional<SlideEdge> slideEdge() const;

    /// Such as "corner(topLeft)", for test messages and logs.
    std::string name() const;

    friend bool operator==(const PadZone&, const PadZone&) = default;

private:
    Value value_;
};

} // namespace sorrelwick

template <>
struct std::hash<sorrelwick::PadZone> {
    std::size_t operator()(const sorrelwick::PadZone& zone) const noexcept {
        std::size_t seed = zone.value().index();
        if (auto c = zone.getIf<sorrelwick::PadZone::AtCorner>()) sorrelwick::hashCombine(seed, c->corner);
        if (auto s = zone.getIf<sorrelwick::PadZone::SwipeIn>()) sorrelwick::hashCombine(seed, s->edge);
        return seed;
    }
};
