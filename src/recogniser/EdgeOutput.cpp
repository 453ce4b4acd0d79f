// SPDX-License-Identifier: GPL-3.0-or-later
#include "recogniser/EdgeOutput.h"

#include <cstdio>
#include <ostream>

namespace sorrelwick {

namespace {

// Wraps a payload in parentheses after the case name: named("slideBegan", "left") gives
// "slideBegan(left)", and an empty payload still gives "name()".
std::string named(std::string_view name, std::string_view payload) {
    std::string s(name);
    s += '(';
    s += payload;
    s += ')';
    return s;
}

// Spells a bool as a word, so a description reads "swipe(right: true)" rather than "swipe(right:
// 1)".
std::string_view boolText(bool b) {
    return b ? "true" : "false";
}

// Has one overload per alternative of EdgeOutput::Value. std::visit needs every case covered, so
// adding an alternative without a matching overload fails to compile.
struct Describer {
    std::string operator()(const EdgeOutput::SlideBegan& c) const {
        return named("slideBegan", c.edge.rawValue());
    }
    std::string operator()(const EdgeOutput::Slide& c) const {
        // "%g" keeps six significant digits, so 1.0/24 prints as 0.0416667. Any "%g" double fits
        // well inside 32 bytes.
        char amount[32];
        std::snprintf(amount, sizeof amount, "%g", c.amount);
        return named("slide", std::string(c.edge.rawValue()) + ", " + amount);
    }
    std::string operator()(const EdgeOutput::SlideEnded& c) const {
        return named("slideEnded", c.edge.rawValue());
    }
    std::string operator()(const EdgeOutput::CornerDoubleTap& c) const {
        return named("cornerDoubleTap", c.corner.rawValue());
    }
    std::string operator()(const EdgeOutput::CornerDoubleTapPending& c) const {
        return named("cornerDoubleTapPending", c.corner.rawValue());
    }
    std::string operator()(const EdgeOutput::CornerTripleTap& c) const {
        return named("cornerTripleTap", c.corner.rawValue());
    }
    std::string operator()(const EdgeOutput::Swipe& c) const {
        return named("swipe", std::string("right: ") + std::string(boolText(c.right)));
    }
    std::string operator()(const EdgeOutput::EdgeSwipeIn& c) const {
        return named("edgeSwipeIn", c.edge.rawValue());
    }
    std::string operator()(const EdgeOutput::FreezeCursor& c) const {
        return named("freezeCursor", boolText(c.freeze));
    }
    // Cases without a payload print their bare name, with no parentheses.
    std::string operator()(const EdgeOutput::BottomDoubleTap&) const { return "bottomDoubleTap"; }
    std::string operator()(const EdgeOutput::ThreeFingerTap&) const { return "threeFingerTap"; }
};

} // namespace

std::string EdgeOutput::description() const {
    return std::visit(Describer{}, value_);
}

std::ostream& operator<<(std::ostream& out, const EdgeOutput& output) {
    return out << output.description();
}

std::string describe(const std::vector<EdgeOutput>& outputs) {
    std::string s = "[";
    // Puts a separator before every element but the first, so an empty list gives "[]" and one
    // output gives "[threeFingerTap]".
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        if (i > 0) s += ", ";
        s += outputs[i].description();
    }
    s += ']';
    return s;
}

} // namespace sorrelwick
