// SPDX-License-Identifier: GPL-3.0-or-later
#include "multitouch/ContactClassifier.h"

#include "multitouch/KeyboardActivity.h"

#include <algorithm>
#include <cmath>

namespace sorrelwick::multitouch {

void ContactClassifier::land(int slot, double time, float x, float y, std::int32_t size) {
    Track& t = tracks_[static_cast<std::size_t>(slot)];
    t = Track{};
    t.active = true;
    t.landedAt = time;
    t.x0 = t.lo = t.hi = x;
    t.y0 = y;
    t.firstSize = size;
    t.clicked = button_;
    if (x < sideBand) t.edges |= left;
    if (x > 1 - sideBand) t.edges |= right;
    if (y > 1 - endBand) t.edges |= top;
    if (y < endBand) t.edges |= bottom;
    t.tapZone = (y < endBand) || ((t.edges & (left | right)) && (y < cornerHeight || y > 1 - cornerHeight));
    t.state = t.edges ? State::undecided : State::finger;

    bool besideResting = false;
    if (t.edges)
        for (std::size_t i = 0; i < tracks_.size(); ++i) {
            const Track& o = tracks_[i];
            if (i != static_cast<std::size_t>(slot) && o.active && (o.edges & t.edges) &&
                (o.state == State::held || o.state == State::resting))
                besideResting = true;
        }
    if (besideResting || (typing_ && typing_->typingAt(time))) {
        t.state = State::resting;
        ++leftOut_;
    }
}

ContactClassifier::Report ContactClassifier::rest(Track& t, double time, std::int32_t rawX, std::int32_t rawY,
                                                  bool atOnce) {
    ++leftOut_;
    const double limit = t.landedAt + (t.clicked ? clickedTapLimit : tapLimit);
    if (atOnce || !t.shown || !t.tapZone || time >= limit) {
        t.state = State::resting;
        return Report::resting;
    }
    t.state = State::held;
    t.restFrom = limit;
    t.heldX = rawX;
    t.heldY = rawY;
    return Report::held;
}

ContactClassifier::Report ContactClassifier::judge(int slot, double time, float x, float y, std::int32_t rawX,
                                                   std::int32_t rawY, std::int32_t tool,
                                                   std::int32_t pressure, std::int32_t size, bool measured) {
    Track& t = tracks_[static_cast<std::size_t>(slot)];
    t.clicked = t.clicked || button_;
    Report report = Report::touching;
    switch (t.state) {
    case State::resting:
        return Report::resting;
    case State::held:
        if (time < t.restFrom) return Report::held;
        t.state = State::resting;
        return Report::resting;
    case State::finger:
    case State::undecided:
        // What the pad says holds at any time: a contact labelled a palm mid-slide ends the slide.
        if (measured && limits_.leftOut(tool, pressure, size, rawY)) {
            report = rest(t, time, rawX, rawY, true);
        } else if (t.state == State::undecided && restsByBehaviour(t, time, x, y, size, measured)) {
            report = rest(t, time, rawX, rawY, false);
        }
        break;
    }
    if (report == Report::touching) t.shown = true;
    return report;
}

bool ContactClassifier::restsByBehaviour(Track& t, double time, float x, float y, std::int32_t size,
                                         bool measured) const {
    const float dx = (x - t.x0) * aspect;
    const float dy = y - t.y0;
    const float travel = std::hypot(dx, dy);
    // Far enough to be a gesture's start: a finger for good.
    const bool bottomOnly = t.edges == bottom;
    if (travel > (bottomOnly ? swipeStart : slideStart)) {
        t.state = State::finger;
        return false;
    }
    const double age = time - t.landedAt;

    if (travel > stillRadius) t.stillSoFar = false;
    if (t.stillSoFar && age >= restingAfter) return true;

    if (typing_ && typing_->lastKeyDown() > t.landedAt) return true;

    if (t.edges & bottom) {
        t.lo = std::min(t.lo, x);
        t.hi = std::max(t.hi, x);
        const bool outAndBack = (t.hi - t.x0 >= jitterReversal && t.hi - x >= jitterReversal) ||
                                (t.x0 - t.lo >= jitterReversal && x - t.lo >= jitterReversal);
        if (outAndBack) return true;
    }

    if (measured && size > 0 && (t.x0 < borderReach || t.x0 > 1 - borderReach)) {
        if (age <= landingSettle) {
            t.firstSize = std::max(t.firstSize, size);
        } else if ((t.firstSize > 0 && size >= palmSpread * t.firstSize) || size >= limits_.thumbSize) {
            return true;
        }
    }
    return false;
}

} // namespace sorrelwick::multitouch
