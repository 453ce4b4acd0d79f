// SPDX-License-Identifier: GPL-3.0-or-later
#include "multitouch/ContactClassifier.h"

#include "multitouch/KeyboardActivity.h"

#include <algorithm>
#include <cmath>

namespace sorrelwick::multitouch {

void ContactClassifier::land(int slot, double time, float x, float y, std::int32_t size, std::int32_t rawX,
                             std::int32_t rawY) {
    Track& t = tracks_[static_cast<std::size_t>(slot)];
    // Clears everything the slot's previous contact left behind (state, shown, path, spans, rims,
    // edges) before the new landing is recorded.
    t = Track{};
    t.active = true;
    t.landedAt = t.nearLandingAt = time;
    t.x0 = t.lo = t.hi = t.lastX = x;
    t.y0 = t.lastY = y;
    t.rawXLo = t.rawXHi = rawX;
    t.rawYLo = t.rawYHi = rawY;
    // Rims compare raw values, where evdev y grows downwards, so the top rim is the low raw y; the
    // bands below use normalised y with 1 at the top, so the top band is y near 1.
    if (rawX <= rim_.left) t.rims |= left;
    if (rawX >= rim_.right) t.rims |= right;
    if (rawY <= rim_.top) t.rims |= top;
    if (rawY >= rim_.bottom) t.rims |= bottom;
    t.firstSize = size;
    t.clicked = button_;
    if (x < sideBand) t.edges |= left;
    if (x > 1 - sideBand) t.edges |= right;
    if (y > 1 - endBand) t.edges |= top;
    if (y < endBand) t.edges |= bottom;
    // A tap can count anywhere on the bottom band, or in a side band near the top or bottom; for
    // example x 0.05 and y 0.9 is in the left band and above 0.85, so it is in the tap zone.
    t.tapZone = (y < endBand) || ((t.edges & (left | right)) && (y < cornerHeight || y > 1 - cornerHeight));
    // Only a contact landing in a band is judged by behaviour; any other contact is a finger from
    // its first frame.
    t.state = t.edges ? State::undecided : State::finger;

    // Another active contact sharing at least one band with this one and already held or resting
    // makes this one rest too.
    bool besideResting = false;
    if (t.edges)
        for (std::size_t i = 0; i < tracks_.size(); ++i) {
            const Track& o = tracks_[i];
            if (i != static_cast<std::size_t>(slot) && o.active && (o.edges & t.edges) &&
                (o.state == State::held || o.state == State::resting))
                besideResting = true;
        }
    // The resting state is set here directly rather than through rest(), so the count is raised
    // here as well.
    if (besideResting || (typing_ && typing_->typingAt(time))) {
        t.state = State::resting;
        ++leftOut_;
    }
}

// Counts the contact once and picks resting or held; for example, landed at 1.0 with no click
// gives a limit of 1.3, so a contact shown in the tap zone and judged at 1.2 is held until 1.3.
ContactClassifier::Report ContactClassifier::rest(Track& t, double time, bool atOnce) {
    ++leftOut_;
    const double limit = t.landedAt + (t.clicked ? clickedTapLimit : tapLimit);
    // A measured palm, a contact never reported touching, one outside the tap zone, or one past
    // the tap limit goes straight to resting.
    if (atOnce || !t.shown || !t.tapZone || time >= limit) {
        t.state = State::resting;
        return Report::resting;
    }
    // Held where it was last shown: a rule may judge it in the frame it reached a gesture's start.
    t.state = State::held;
    t.restFrom = limit;
    return Report::held;
}

ContactClassifier::Report ContactClassifier::judge(int slot, double time, float x, float y, std::int32_t rawX,
                                                   std::int32_t rawY, std::int32_t tool,
                                                   std::int32_t pressure, std::int32_t size, bool measured) {
    Track& t = tracks_[static_cast<std::size_t>(slot)];
    // Once the button has been seen down during the contact's life, the longer tap limit applies
    // to it.
    t.clicked = t.clicked || button_;
    Report report = Report::touching;
    switch (t.state) {
    case State::resting:
        return Report::resting;
    case State::held:
        // Held is reported until restFrom; after that the contact rests until it lifts.
        if (time < t.restFrom) return Report::held;
        t.state = State::resting;
        return Report::resting;
    case State::finger:
    case State::undecided:
        // What the pad says holds at any time: a contact labelled a palm mid-slide ends the slide.
        if (measured && limits_.leftOut(tool, pressure, size, rawY)) {
            report = rest(t, time, true);
        } else if (t.state == State::undecided &&
                   restsByBehaviour(slot, t, time, x, y, rawX, rawY, size, measured)) {
            report = rest(t, time, false);
        }
        break;
    }
    // Only frames reported touching move heldX and heldY, so heldAt gives the last position that
    // was reported touching.
    if (report == Report::touching) {
        t.shown = true;
        t.heldX = rawX;
        t.heldY = rawY;
    }
    return report;
}

// The raw span on the rim's own axis stays within pinSlack; for example, a contact landing on the
// left rim whose raw x has only ranged from 0 to 2 is pinned.
bool ContactClassifier::pinnedOnRim(const Track& t) const {
    return ((t.rims & (left | right)) && t.rawXHi - t.rawXLo <= pinSlack) ||
           ((t.rims & (top | bottom)) && t.rawYHi - t.rawYLo <= pinSlack);
}

// Held and resting contacts do not count; only another active undecided or finger contact means
// the pad is not alone.
bool ContactClassifier::aloneOnPad(int slot) const {
    for (std::size_t i = 0; i < tracks_.size(); ++i) {
        const Track& o = tracks_[i];
        if (i != static_cast<std::size_t>(slot) && o.active &&
            (o.state == State::undecided || o.state == State::finger))
            return false;
    }
    return true;
}

bool ContactClassifier::restsByBehaviour(int slot, Track& t, double time, float x, float y, std::int32_t rawX,
                                         std::int32_t rawY, std::int32_t size, bool measured) const {
    // Width counts 1.6 times, so 0.01 of the width counts as 0.016 of travel.
    const float dx = (x - t.x0) * aspect;
    const float dy = y - t.y0;
    const float travel = std::hypot(dx, dy);
    // The raw spans grow only while the contact is undecided, which is the only time this method
    // runs, and they feed pinnedOnRim.
    t.rawXLo = std::min(t.rawXLo, rawX);
    t.rawXHi = std::max(t.rawXHi, rawX);
    t.rawYLo = std::min(t.rawYLo, rawY);
    t.rawYHi = std::max(t.rawYHi, rawY);
    t.path += std::hypot((x - t.lastX) * aspect, y - t.lastY);
    t.lastX = x;
    t.lastY = y;
    // Coming back within swipeDeparture of the landing spot restarts the wandering clock and path,
    // so both are measured from the last departure.
    if (travel <= swipeDeparture) {
        t.nearLandingAt = time;
        t.path = 0;
    }

    // Far enough to be a gesture's start: a finger for good, unless it got there as a resting hand
    // does. A sideways move on the bottom band leads to a swipe, whatever other band it is in.
    const bool towardsSwipe = (t.edges & bottom) && std::abs(dx) > sidewaysDominance * std::abs(dy);
    // For example, on the bottom band dx 0.02 scaled to 0.032 against dy 0.01 leads to a swipe
    // (0.032 > 0.015) and has started (0.032 > 0.03); a contact in a side band alone needs travel
    // over 0.025.
    const bool started =
        towardsSwipe ? std::abs(dx) > swipeStart : travel > (t.edges == bottom ? swipeStart : slideStart);
    if (started) {
        if (pinnedOnRim(t) && aloneOnPad(slot)) return true;
        // For example, having left the landing spot at 1.0 and started at 1.2 gives 0.2 > 0.15, so
        // it rests; so does a path of 0.07 for a travel of 0.032, since that exceeds 0.064.
        if (towardsSwipe && (time - t.nearLandingAt > swipeReachTime || t.path > wanderRatio * travel))
            return true;
        // A finger state makes judge skip this method from now on, so the slide goes on whatever
        // follows.
        t.state = State::finger;
        return false;
    }
    const double age = time - t.landedAt;

    // Once the contact has moved past stillRadius it never counts as still again, even if it comes
    // back.
    if (travel > stillRadius) t.stillSoFar = false;
    if (t.stillSoFar && age >= restingAfter) return true;

    if (typing_ && typing_->lastKeyDown() > t.landedAt) return true;

    // lo and hi keep the extremes of x; for example x0 0.5, hi 0.507 and x back at 0.5005 is out
    // 0.007 and back 0.0065, both at least 0.006, so it rests.
    if (t.edges & bottom) {
        t.lo = std::min(t.lo, x);
        t.hi = std::max(t.hi, x);
        const bool outAndBack = (t.hi - t.x0 >= jitterReversal && t.hi - x >= jitterReversal) ||
                                (t.x0 - t.lo >= jitterReversal && x - t.lo >= jitterReversal);
        if (outAndBack) return true;
    }

    // During the first 30 ms the largest size seen becomes the baseline; after that, with a
    // baseline of 40, a size of 60 rests the contact, as does any size reaching thumbSize.
    if (measured && size > 0 && (t.x0 < borderReach || t.x0 > 1 - borderReach)) {
        if (age <= landingSettle) {
            t.firstSize = std::max(t.firstSize, size);
        } else if ((t.firstSize > 0 && size >= palmSpread * t.firstSize) || size >= limits_.thumbSize) {
            return true;
        }
    }
    // No rule matched, so the contact stays undecided and is judged again next frame.
    return false;
}

} // namespace sorrelwick::multitouch
