// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/EnumSet.h"
#include "recogniser/Contact.h"
#include "recogniser/EdgeConfig.h"
#include "recogniser/EdgeOutput.h"
#include "recogniser/EdgeVocabulary.h"
#include "recogniser/TapCounter.h"
#include "recogniser/ThreeFingerTracker.h"
#include "recogniser/Touches.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <variant>
#include <vector>

namespace sorrelwick {

/// The gesture recogniser: turns touch frames into gesture events and tells the mouse event tap
/// which presses belong to a gesture. Pure logic; time comes in with each call. Not thread-safe:
/// the owner serialises every call.
///
///   idle ──one finger lands alone in a zone──► candidate ──moves along a side or the top──► sliding
///    ▲ │                                         │ │ └──moves sideways on the bottom band──► swiping
///    │ └──any other touch──► ignored ◄───────────┘ │   (second finger, wandered off, swipe-in)
///    │                          │                  └──lifts: tap test──► idle
///    └────── nothing touches ───┘                           │
///                                                           ▼
///                     TapCounter: runs of quick taps per zone ──► double / triple taps;
///                                 its last lift withholds the press tap-to-click makes after it
///
///   ThreeFingerTracker: beside the phases, sees every frame ──► threeFingerTap on the lift
///
///   sliding and swiping end when their finger is no longer alone: idle when nothing touches,
///   else ignored. Switching the configuration off closes sliding / swiping and parks the phase
///   in ignored.
/// Phase handlers return the phase to move to (nothing when they stay) and never assign it; one
/// line of process() does. Only idle sees a frame that follows an empty one: every other phase
/// began with a finger down and ends by the frame that lifts it. Any other pairing is a bug and goes
/// to reportTransitionFault().
class EdgeEngine {
public:
    // Distances are in pad units with x scaled by EdgeConfig::aspect; times in seconds.
    static constexpr float slideThreshold = 0.025f;
    static constexpr float swipeStartThreshold = 0.03f;
    static constexpr float swipeFireDistance = 0.2f;
    static constexpr float wanderLimit = 0.06f;
    static constexpr float tapMaxTravel = 0.03f;
    static constexpr double tapMaxDuration = 0.3;
    static constexpr double clickMaxDuration = 0.6;
    static constexpr double doubleTapWindow = TapCounter::window;
    static constexpr double clickSuppressWindow = 0.35;
    static constexpr float swipeInDistance = 0.15f;
    static constexpr double swipeInMaxTime = 0.2;
    static constexpr double multiTapMaxDuration = ThreeFingerTracker::maxDuration;
    static constexpr float multiTapMaxTravel = ThreeFingerTracker::maxTravel;

    /// A move is sideways-dominant when |dx| exceeds this times |dy|.
    static constexpr float sidewaysDominance = 1.5f;
    /// 5/3: a slide the height of the pad sweeps a level across its range and then some.
    static constexpr double slideGain = 1.6666666666666667;
    static constexpr double fineGain = 0.35;
    /// A physical click on a bottom touch still allows a tap when the finger lifts this soon after.
    static constexpr double bottomClickLiftWindow = 0.05;

    struct SlidePosition {
        SlideEdge edge;
        float position; // y for the side edges, x for the top edge; unscaled 0...1
        friend bool operator==(const SlidePosition&, const SlidePosition&) = default;
    };

    EdgeEngine() = default;

    const EdgeConfig& config() const { return config_; }
    EdgeConfig& config() { return config_; }
    /// Takes effect with the next call; resets no other state.
    void setConfig(const EdgeConfig& config) { config_ = config; }

    /// One touch frame in, its gesture events out (often none): `out` is replaced by this frame's
    /// events and keeps its storage, so a caller that reuses it stops allocating once it has grown.
    void process(const std::vector<Contact>& contacts, const EdgeContext& context,
                 std::vector<EdgeOutput>& out) {
        out.clear();
        // An empty frame while idle is the pad's usual state and changes nothing.
        if (contacts.empty() && previousCount_ == 0 && std::holds_alternative<Idle>(phase_)) return;
        step(contacts, context, out);
    }
    /// The same, into a new list.
    std::vector<EdgeOutput> process(const std::vector<Contact>& contacts, const EdgeContext& context) {
        std::vector<EdgeOutput> out;
        process(contacts, context, out);
        return out;
    }

    /// Asked for each left mouse press; true means it belongs to a gesture and must be withheld.
    bool shouldSwallowMouseDown(double now);
    /// Asked for each left mouse release: whether the matching press was withheld. Clears the mark.
    bool shouldSwallowMouseUp();
    /// True while a slide or bottom swipe runs.
    bool isDragging() const;
    /// The running slide's edge and the finger's latest coordinate along it; empty otherwise.
    std::optional<SlidePosition> slidePosition() const;

    /// Name of the current phase, for logs and test messages.
    std::string_view phaseName() const;
    /// A single touch that may still become a gesture is being watched.
    bool hasCandidate() const { return std::holds_alternative<Candidate>(phase_); }
    /// When the last tap that counted lifted.
    double lastTapLift() const { return taps_.lastLift(); }

private:
    struct Start {
        std::int32_t id;
        float x;
        float y;
        double time;
        std::optional<SlideEdge> side;
        std::optional<Corner> corner;
        bool top;
        bool bottom;
        float maxTravel;
        EnumSet<PadEdge> swipeIn;
        std::optional<double> clickTime;
        bool clicked;
    };
    struct Idle {};
    struct Ignored {};
    struct Candidate {
        Start start;
    };
    struct Sliding {
        SlideEdge edge;
        std::int32_t id;
        float last;
        bool horizontal;
    };
    struct Swiping {
        std::int32_t id;
        float startX;
        bool fired;
    };
    using Phase = std::variant<Idle, Ignored, Candidate, Sliding, Swiping>;

    /// What a frame does to the fingers on the pad, against the frame before.
    enum class FrameEvent {
        nothing, // no finger before or now
        land,    // fingers now, none before
        hold,    // fingers before and now
        lift,    // fingers before, none now
    };
    static FrameEvent frameEvent(int previousCount, int count);
    static std::string_view name(FrameEvent event);

    void step(const std::vector<Contact>& contacts, const EdgeContext& context, std::vector<EdgeOutput>& out);

    /// The phase a handler moves to; empty when it stays, its running facts (a candidate's travel,
    /// a slide's last position) updated in place. A handler never assigns the phase itself.
    using Next = std::optional<Phase>;
    Next onIdle(const Touches& touches, const EdgeContext& context) const;
    static Next onIgnored(const Touches& touches);
    Next onCandidate(Start& s, const Touches& touches, const EdgeContext& context,
                     std::vector<EdgeOutput>& out);
    Next onSliding(Sliding& slide, const Touches& touches, const EdgeContext& context,
                   std::vector<EdgeOutput>& out) const;
    static Next onSwiping(Swiping& swipe, const Touches& touches, std::vector<EdgeOutput>& out);
    Phase close(const Touches& touches, std::vector<EdgeOutput>& out) const;

    std::optional<Start> classify(const Contact& c, const EdgeContext& context) const;
    std::optional<PadEdge> swipeIn(const Start& s, float dx, float dy, double now) const;
    bool mayStillSwipeIn(const Start& s, float dx, float dy, double now) const;
    void tapTest(const Start& s, double now, std::vector<EdgeOutput>& out);
    double amount(float d, bool fine) const;

    EdgeConfig config_;
    Phase phase_ = Idle{};
    int previousCount_ = 0;
    TapCounter taps_;
    ThreeFingerTracker threeFingers_;
    bool swallowNextMouseUp_ = false;
};

} // namespace sorrelwick
