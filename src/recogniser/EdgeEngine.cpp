// SPDX-License-Identifier: GPL-3.0-or-later
#include "recogniser/EdgeEngine.h"

#include "recogniser/TransitionFault.h"

#include <algorithm>
#include <cmath>

namespace sorrelwick {

namespace {

// Sideways differences are multiplied by this: 0.05 across counts as 0.08.
constexpr float aspect = EdgeConfig::aspect;

// Gathers several lambdas into one visitor for std::visit.
template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};

} // namespace

void EdgeEngine::step(const std::vector<Contact>& contacts, const EdgeContext& context,
                      std::vector<EdgeOutput>& out) {
    const Touches touches(contacts);
    // Invariant: the phase is Idle exactly when the previous frame had no touches; a mismatch is
    // reported with the phase and the frame event, and the frame is still processed.
    if (std::holds_alternative<Idle>(phase_) != (previousCount_ == 0))
        reportTransitionFault(phaseName(), name(frameEvent(previousCount_, touches.n)));

    if (config_.enabled) {
        // The three-finger counter sees every frame, whatever the phase.
        if (config_.threeFingerTap && threeFingers_.feed(touches, previousCount_, context.now))
            out.push_back(EdgeOutput::threeFingerTap());
        // Each handler returns the next phase, or nothing to stay; staying handlers may update the
        // current phase in place (maxTravel, a slide's last position, a swipe's fired mark).
        const Next next =
            std::visit(Overloaded{
                           [&](Idle&) { return onIdle(touches, context); },
                           [&](Ignored&) { return onIgnored(touches); },
                           [&](Candidate& c) { return onCandidate(c.start, touches, context, out); },
                           [&](Sliding& s) { return onSliding(s, touches, context, out); },
                           [&](Swiping& s) { return onSwiping(s, touches, out); },
                       },
                       phase_);
        // Assigned only after the visit, because the handlers work on references into phase_.
        if (next) phase_ = *next;
    } else {
        // While disabled, any running slide or swipe is closed and nothing new starts.
        phase_ = close(touches, out);
    }
    // Updated last: the handlers compare against the previous frame's count.
    previousCount_ = touches.n;
}

EdgeEngine::FrameEvent EdgeEngine::frameEvent(int previousCount, int count) {
    // 0 then 2 fingers is land, 2 then 2 hold, 2 then 0 lift, 0 then 0 nothing.
    if (count > 0) return previousCount > 0 ? FrameEvent::hold : FrameEvent::land;
    return previousCount > 0 ? FrameEvent::lift : FrameEvent::nothing;
}

std::string_view EdgeEngine::name(FrameEvent event) {
    switch (event) {
    case FrameEvent::nothing:
        return "nothing";
    case FrameEvent::land:
        return "land";
    case FrameEvent::hold:
        return "hold";
    case FrameEvent::lift:
        break;
    }
    return "lift";
}

EdgeEngine::Next EdgeEngine::onIdle(const Touches& touches, const EdgeContext& context) const {
    if (touches.n == 0) return std::nullopt;
    // Only a single finger landing on an empty pad can start a candidate, and classify may still
    // turn it down.
    if (touches.n == 1 && previousCount_ == 0) {
        if (auto start = classify(*touches.first, context)) return Candidate{*start};
    }
    // A touch that lands while another finger is down, or together with it, is never a gesture.
    return Ignored{};
}

EdgeEngine::Next EdgeEngine::onIgnored(const Touches& touches) {
    // Ignored lasts until every finger has lifted.
    return touches.n == 0 ? Next(Idle{}) : std::nullopt;
}

EdgeEngine::Next EdgeEngine::onCandidate(Start& s, const Touches& touches, const EdgeContext& context,
                                         std::vector<EdgeOutput>& out) {
    const Contact* c = touches.find(s.id);
    // The starting finger is gone: it lifted or was replaced, so it is tested as a tap; other
    // fingers still down make the rest Ignored.
    if (!c) {
        tapTest(s, context.now, out);
        return touches.n > 0 ? Next(Ignored{}) : Next(Idle{});
    }
    // A second finger ends the candidate without a tap test.
    if (touches.n > 1) return Ignored{};

    const float dx = (c->x - s.x) * aspect;
    const float dy = c->y - s.y;
    const float adx = std::abs(dx);
    const float ady = std::abs(dy);
    // maxTravel is the largest straight distance from the start in any frame, not the length of
    // the path.
    s.maxTravel = std::max(s.maxTravel, std::hypot(dx, dy));

    // Side edges slide on vertical motion; this is checked first, so a finger at both a side and
    // the top that moves vertically slides the side.
    if (s.side && ady > slideThreshold && ady > adx) {
        const SlideEdge edge = *s.side;
        out.push_back(EdgeOutput::slideBegan(edge));
        out.push_back(EdgeOutput::freezeCursor(true));
        // The first amount covers the whole distance since landing; later frames send increments.
        out.push_back(EdgeOutput::slide(edge, amount(dy, context.fine)));
        return Sliding{edge, s.id, c->y, false};
    }
    // The top edge slides on sideways motion, which must beat sidewaysDominance times the vertical
    // motion.
    if (s.top && adx > slideThreshold && adx > sidewaysDominance * ady) {
        out.push_back(EdgeOutput::slideBegan(SlideEdge::top));
        out.push_back(EdgeOutput::freezeCursor(true));
        out.push_back(EdgeOutput::slide(SlideEdge::top, amount(dx, context.fine)));
        return Sliding{SlideEdge::top, s.id, c->x, true};
    }
    // The swipe starts past swipeStartThreshold but fires only past swipeFireDistance, possibly in
    // this same frame.
    if (s.bottom && adx > swipeStartThreshold && config_.bottomSwipe && adx > sidewaysDominance * ady) {
        const bool fired = adx > swipeFireDistance;
        out.push_back(EdgeOutput::freezeCursor(true));
        if (fired) out.push_back(EdgeOutput::swipe(dx > 0));
        return Swiping{s.id, s.x, fired};
    }
    if (auto edge = swipeIn(s, dx, dy, context.now)) {
        // A swipe-in fires once and the rest of the touch is ignored.
        out.push_back(EdgeOutput::edgeSwipeIn(*edge));
        return Ignored{};
    }
    // Past wanderLimit the candidate is dropped, unless some swipe-in edge still has dominant
    // inward motion within its time.
    if (s.maxTravel > wanderLimit && !mayStillSwipeIn(s, dx, dy, context.now)) return Ignored{};
    return std::nullopt;
}

EdgeEngine::Next EdgeEngine::onSliding(Sliding& slide, const Touches& touches, const EdgeContext& context,
                                       std::vector<EdgeOutput>& out) const {
    if (touches.n == 1 && touches.first->id == slide.id) {
        const float along = slide.horizontal ? touches.first->x : touches.first->y;
        // Frame-to-frame difference from the last position, scaled by aspect only on the
        // horizontal top slide.
        const float d = slide.horizontal ? (along - slide.last) * aspect : along - slide.last;
        if (d != 0) out.push_back(EdgeOutput::slide(slide.edge, amount(d, context.fine)));
        slide.last = along;
        return std::nullopt;
    }
    // Any other frame (lift, second finger, different id) ends the slide and releases the cursor.
    out.push_back(EdgeOutput::slideEnded(slide.edge));
    out.push_back(EdgeOutput::freezeCursor(false));
    return touches.n > 0 ? Next(Ignored{}) : Next(Idle{});
}

EdgeEngine::Next EdgeEngine::onSwiping(Swiping& swipe, const Touches& touches, std::vector<EdgeOutput>& out) {
    if (touches.n == 1 && touches.first->id == swipe.id) {
        // After firing, the rest of the swipe is absorbed.
        if (swipe.fired) return std::nullopt;
        // Measured from the starting x, not the previous frame.
        const float dx = (touches.first->x - swipe.startX) * aspect;
        if (std::abs(dx) > swipeFireDistance) {
            swipe.fired = true;
            out.push_back(EdgeOutput::swipe(dx > 0));
        }
        return std::nullopt;
    }
    // A swipe ends by releasing the cursor only; no end event is sent.
    out.push_back(EdgeOutput::freezeCursor(false));
    return touches.n > 0 ? Next(Ignored{}) : Next(Idle{});
}

// Closing what runs while the configuration is off: a slide or swipe releases the cursor once,
// then nothing new starts until the switch is back on.
EdgeEngine::Phase EdgeEngine::close(const Touches& touches, std::vector<EdgeOutput>& out) const {
    // A candidate or any other phase closes without output.
    if (const auto* slide = std::get_if<Sliding>(&phase_)) {
        out.push_back(EdgeOutput::slideEnded(slide->edge));
        out.push_back(EdgeOutput::freezeCursor(false));
    } else if (std::holds_alternative<Swiping>(phase_)) {
        out.push_back(EdgeOutput::freezeCursor(false));
    }
    // Fingers still down give Ignored, keeping the Idle invariant and blocking a gesture from
    // starting mid-touch once re-enabled.
    return touches.n > 0 ? Phase(Ignored{}) : Phase(Idle{});
}

std::optional<EdgeEngine::Start> EdgeEngine::classify(const Contact& c, const EdgeContext& context) const {
    const float w = config_.edgeWidth;
    const float h = config_.bottomHeight();
    const float cw = config_.cornerWidth();
    const float x = c.x;
    const float y = c.y;

    const std::optional<SlideEdge> side = [&]() -> std::optional<SlideEdge> {
        // Side edges count only at or below the active area's top; NaN fails this test too.
        if (!(y <= config_.activeArea.top())) return std::nullopt;
        if (x < w && config_.slideEdges.contains(SlideEdge::left)) return SlideEdge::left;
        // When edgeWidth exceeds 0.5 both sides apply and left wins.
        if (!(x < w) && x > 1 - w && config_.slideEdges.contains(SlideEdge::right)) return SlideEdge::right;
        return std::nullopt;
    }();

    const std::optional<Corner> corner = [&]() -> std::optional<Corner> {
        auto active = [&](Corner c) {
            return config_.activeCorners.contains(c) ? std::optional(c) : std::nullopt;
        };
        // Corners are 0.15 tall and cornerWidth wide: edgeWidth 0.05 gives 0.08. A corner not in
        // activeCorners yields none.
        if (y > 1 - EdgeConfig::cornerHeight) {
            if (x > 1 - cw) return active(Corner::topRight);
            if (x < cw) return active(Corner::topLeft);
        } else if (y < EdgeConfig::cornerHeight) {
            if (x > 1 - cw) return active(Corner::bottomRight);
            if (x < cw) return active(Corner::bottomLeft);
        }
        return std::nullopt;
    }();

    // bottomHeight with edgeWidth 0.05 is min(0.08, 0.25) = 0.08, so the top band is y > 0.92.
    const bool top = config_.slideEdges.contains(SlideEdge::top) && y > 1 - h;
    const bool bottom = (config_.bottomSwipe || config_.bottomTap) && y < h;

    // The edges the finger landed near, kept only where swipe-in is enabled.
    EnumSet<PadEdge> swipeInEdges;
    if (!config_.swipeIn.empty()) {
        if (x < w) swipeInEdges.insert(PadEdge::left);
        if (x > 1 - w) swipeInEdges.insert(PadEdge::right);
        if (y > 1 - h) swipeInEdges.insert(PadEdge::top);
        if (y < h) swipeInEdges.insert(PadEdge::bottom);
        swipeInEdges = swipeInEdges.intersected(config_.swipeIn);
    }

    const bool inZone = side || corner || top || bottom || !swipeInEdges.empty();
    const bool modifierOk = config_.requiredModifier == RequiredModifier::none || context.modifierHeld;
    // Outside every zone, or without the required modifier, there is no candidate and onIdle makes
    // the touch Ignored.
    if (!inZone || !modifierOk) return std::nullopt;
    // Starts with no travel, no press time and no click.
    return Start{c.id, x, y, context.now, side, corner, top, bottom, 0, swipeInEdges, std::nullopt, false};
}

namespace {

// inward is motion from the edge into the pad; cross is the absolute motion along the edge.
struct Reach {
    float inward;
    float cross;
};

// Right edge with dx -0.2 and dy 0.05 gives inward 0.2, cross 0.05.
Reach reach(PadEdge edge, float dx, float dy) {
    switch (edge) {
    case PadEdge::left:
        return {dx, std::abs(dy)};
    case PadEdge::right:
        return {-dx, std::abs(dy)};
    case PadEdge::top:
        return {-dy, std::abs(dx)};
    case PadEdge::bottom:
        break;
    }
    return {dy, std::abs(dx)};
}

} // namespace

std::optional<PadEdge> EdgeEngine::swipeIn(const Start& s, float dx, float dy, double now) const {
    // Only within swipeInMaxTime of landing; the negated comparison also rejects NaN.
    if (s.swipeIn.empty() || !(now - s.time < swipeInMaxTime)) return std::nullopt;
    for (PadEdge edge : s.swipeIn) { // case order: left, right, top, bottom
        const Reach r = reach(edge, dx, dy);
        // Inward must pass swipeInDistance and be more than twice the cross motion; the first edge
        // matching in set order wins.
        if (r.inward > swipeInDistance && r.inward > 2 * r.cross) return edge;
    }
    return std::nullopt;
}

bool EdgeEngine::mayStillSwipeIn(const Start& s, float dx, float dy, double now) const {
    if (s.swipeIn.empty() || !(now - s.time < swipeInMaxTime)) return false;
    for (PadEdge edge : s.swipeIn) {
        const Reach r = reach(edge, dx, dy);
        // Any dominant inward motion, however short, keeps the candidate alive past wanderLimit.
        if (r.inward > 0 && r.inward > 2 * r.cross) return true;
    }
    return false;
}

void EdgeEngine::tapTest(const Start& s, double now, std::vector<EdgeOutput>& out) {
    const double duration = now - s.time;
    // A clicked corner gets the looser click limits; otherwise tap limits apply, and a bottom
    // press noted in clickTime also needs the lift within bottomClickLiftWindow of it.
    const bool tap = s.clicked ? duration < clickMaxDuration && s.maxTravel < wanderLimit
                               : duration < tapMaxDuration && s.maxTravel < tapMaxTravel &&
                                     (!s.clickTime || now - *s.clickTime <= bottomClickLiftWindow);
    if (!tap) return;

    // Only a corner or the bottom band is counted; a bottom tap leaves zone.corner empty.
    TapCounter::Zone zone;
    if (s.corner)
        zone.corner = s.corner; // a corner beats the bottom band
    else if (!s.bottom)
        return;

    // Outputs fire when the count reaches 2 or 3; restart after a fired gesture starts the next
    // count afresh.
    const int count = taps_.count(zone, now);
    if (zone.corner) {
        const Corner corner = *zone.corner;
        if (count == 3) {
            out.push_back(EdgeOutput::cornerTripleTap(corner));
            taps_.restart();
        } else if (count == 2) {
            // A corner with a triple tap only announces its double as pending and keeps counting
            // toward 3.
            if (config_.tripleCorners.contains(corner)) {
                out.push_back(EdgeOutput::cornerDoubleTapPending(corner));
            } else {
                out.push_back(EdgeOutput::cornerDoubleTap(corner));
                taps_.restart();
            }
        }
        return;
    }
    // The bottom band has no triple tap: a third quick tap starts a new count.
    if (count == 2) {
        // With bottomTap off (the band kept for swipes) the count still restarts, with no output.
        if (config_.bottomTap) out.push_back(EdgeOutput::bottomDoubleTap());
        taps_.restart();
    }
}

// d times sensitivity times slideGain, times fineGain when fine, negated when reverse.
double EdgeEngine::amount(float d, bool fine) const {
    double factor = static_cast<double>(config_.sensitivity) * slideGain;
    if (fine) factor *= fineGain;
    const double a = factor * static_cast<double>(d);
    return config_.reverse ? -a : a;
}

// A press is noted on the running candidate; the phase itself changes only in process().
bool EdgeEngine::shouldSwallowMouseDown(double now) {
    const bool swallow = std::visit(Overloaded{
                                        [&](Candidate& c) {
                                            Start& s = c.start;
                                            // A corner press is swallowed and marks the candidate
                                            // clicked; a bottom press passes through but notes its
                                            // time for the tap test.
                                            if (s.corner) {
                                                s.clicked = true; // tap limits become 0.6 s and 0.06
                                                return true;
                                            }
                                            if (s.bottom) s.clickTime = now;
                                            return false;
                                        },
                                        [](Sliding&) { return true; },
                                        [](Swiping&) { return true; },
                                        // The press tap-to-click makes after a tap that counted.
                                        [&](auto&) { return now - taps_.lastLift() < clickSuppressWindow; },
                                    },
                                    phase_);
    // Pairs the swallowed down with its up.
    if (swallow) swallowNextMouseUp_ = true;
    return swallow;
}

bool EdgeEngine::shouldSwallowMouseUp() {
    // Reading clears the mark, so only the first up after a swallowed down is swallowed.
    const bool swallow = swallowNextMouseUp_;
    swallowNextMouseUp_ = false;
    return swallow;
}

bool EdgeEngine::isDragging() const {
    return std::holds_alternative<Sliding>(phase_) || std::holds_alternative<Swiping>(phase_);
}

std::optional<EdgeEngine::SlidePosition> EdgeEngine::slidePosition() const {
    // last is the latest raw position along the slide's axis, x for the top edge and y for a side,
    // unscaled.
    if (const auto* slide = std::get_if<Sliding>(&phase_)) return SlidePosition{slide->edge, slide->last};
    return std::nullopt;
}

// Used in transition-fault reports.
std::string_view EdgeEngine::phaseName() const {
    return std::visit(Overloaded{
                          [](const Idle&) { return "idle"; },
                          [](const Ignored&) { return "ignored"; },
                          [](const Candidate&) { return "candidate"; },
                          [](const Sliding&) { return "sliding"; },
                          [](const Swiping&) { return "swiping"; },
                      },
                      phase_);
}

} // namespace sorrelwick
