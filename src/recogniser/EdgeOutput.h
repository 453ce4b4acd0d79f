// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "recogniser/EdgeVocabulary.h"

#include <iosfwd>
#include <string>
#include <variant>
#include <vector>

namespace sorrelwick {

/// One gesture event reported by the recogniser. A plain value compared exactly (a slide's
/// amount included); the case order is the order of `Value`'s alternatives.
class EdgeOutput {
public:
    struct SlideBegan {
        SlideEdge edge;
        friend bool operator==(const SlideBegan&, const SlideBegan&) = default;
    };
    struct Slide {
        SlideEdge edge;
        double amount; // already scaled and signed
        friend bool operator==(const Slide&, const Slide&) = default;
    };
    struct SlideEnded {
        SlideEdge edge;
        friend bool operator==(const SlideEnded&, const SlideEnded&) = default;
    };
    struct CornerDoubleTap {
        Corner corner;
        friend bool operator==(const CornerDoubleTap&, const CornerDoubleTap&) = default;
    };
    /// A double tap in a corner that also has a triple tap; a third tap may still follow.
    struct CornerDoubleTapPending {
        Corner corner;
        friend bool operator==(const CornerDoubleTapPending&, const CornerDoubleTapPending&) = default;
    };
    struct CornerTripleTap {
        Corner corner;
        friend bool operator==(const CornerTripleTap&, const CornerTripleTap&) = default;
    };
    struct Swipe {
        bool right;
        friend bool operator==(const Swipe&, const Swipe&) = default;
    };
    struct EdgeSwipeIn {
        PadEdge edge;
        friend bool operator==(const EdgeSwipeIn&, const EdgeSwipeIn&) = default;
    };
    /// true: hold the pointer still; false: release it.
    struct FreezeCursor {
        bool freeze;
        friend bool operator==(const FreezeCursor&, const FreezeCursor&) = default;
    };
    struct BottomDoubleTap {
        friend bool operator==(const BottomDoubleTap&, const BottomDoubleTap&) = default;
    };
    struct ThreeFingerTap {
        friend bool operator==(const ThreeFingerTap&, const ThreeFingerTap&) = default;
    };

    using Value =
        std::variant<SlideBegan, Slide, SlideEnded, CornerDoubleTap, CornerDoubleTapPending, CornerTripleTap,
                     Swipe, EdgeSwipeIn, FreezeCursor, BottomDoubleTap, ThreeFingerTap>;

    static EdgeOutput slideBegan(SlideEdge edge) { return EdgeOutput(SlideBegan{edge}); }
    static EdgeOutput slide(SlideEdge edge, double amount) { return EdgeOutput(Slide{edge, amount}); }
    static EdgeOutput slideEnded(SlideEdge edge) { return EdgeOutput(SlideEnded{edge}); }
    static EdgeOutput cornerDoubleTap(Corner corner) { return EdgeOutput(CornerDoubleTap{corner}); }
    static EdgeOutput cornerDoubleTapPending(Corner corner) {
        return EdgeOutput(CornerDoubleTapPending{corner});
    }
    static EdgeOutput cornerTripleTap(Corner corner) { return EdgeOutput(CornerTripleTap{corner}); }
    static EdgeOutput swipe(bool right) { return EdgeOutput(Swipe{right}); }
    static EdgeOutput edgeSwipeIn(PadEdge edge) { return EdgeOutput(EdgeSwipeIn{edge}); }
    static EdgeOutput freezeCursor(bool freeze) { return EdgeOutput(FreezeCursor{freeze}); }
    static EdgeOutput bottomDoubleTap() { return EdgeOutput(BottomDoubleTap{}); }
    static EdgeOutput threeFingerTap() { return EdgeOutput(ThreeFingerTap{}); }

    const Value& value() const { return value_; }
    /// The payload when this is case `Case`, else null.
    template <class Case>
    const Case* as() const {
        return std::get_if<Case>(&value_);
    }
    template <class Case>
    bool is() const {
        return std::holds_alternative<Case>(value_);
    }

    /// Case name and payload, such as "slide(right, 0.0416667)" or "swipe(right: true)".
    std::string description() const;

    friend bool operator==(const EdgeOutput&, const EdgeOutput&) = default;

private:
    explicit EdgeOutput(Value value) : value_(value) {}

    Value value_;
};

std::ostream& operator<<(std::ostream& out, const EdgeOutput& output);

/// "[a, b, ...]" of the outputs' descriptions.
std::string describe(const std::vector<EdgeOutput>& outputs);

} // namespace sorrelwick
