// SPDX-License-Identifier: GPL-3.0-or-later
#include "EngineDriver.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

using namespace sorrelwick;
using sorrelwick::testing::EngineDriver;
using O = EdgeOutput;
using Outputs = std::vector<EdgeOutput>;
using Steps = std::function<void(EngineDriver&)>;

namespace {

// Ways to bring a recogniser into each phase.
const Steps nothing = [](EngineDriver&) {};
// A tap that lands and lifts in the top-right corner, the only action corner in the default
// config, so it is kept as a counted tap for the press checks that follow.
const Steps cornerTap = [](EngineDriver& d) { d.tap(0.97f, 0.95f); };
// Leaves one finger down without lifting, so the recogniser ends in candidate; each setup below
// likewise ends in one known phase.
const Steps landInCorner = [](EngineDriver& d) { d.touch(0.97f, 0.95f); };
const Steps landOnBottom = [](EngineDriver& d) { d.touch(0.5f, 0.03f); };
const Steps landOnRightEdge = [](EngineDriver& d) { d.touch(0.97f, 0.5f); };
// Two touching contacts in one frame, 0.01 s after the last, send the recogniser to ignored; each
// contact gives id, state, x and y.
const Steps twoFingers = [](EngineDriver& d) { d.frame({{1, 4, 0.97f, 0.5f}, {2, 4, 0.5f, 0.5f}}, 0.01); };
// Five steps up the right edge from 0.3 to 0.4, past the slide threshold (0.02 does not start a
// slide, 0.04 does), so the recogniser is sliding afterwards.
const Steps slideRight = [](EngineDriver& d) { d.strokeY(0.97f, 0.3f, 0.4f, 5); };
// Five steps along the bottom band at y 0.03, from x 0.3 to 0.4; this starts a swipe, but 0.1 ×
// 1.6 = 0.16 stays short of the distance that fires one.
const Steps swipeBottom = [](EngineDriver& d) { d.strokeX(0.03f, 0.3f, 0.4f, 5); };

} // namespace

// Each case reaches a phase, then presses the mouse `after` seconds past the last frame and checks
// that the press and its release are both withheld or both let through.
TEST(EdgeEngineMousePress, AnswersForEveryPhase) {
    struct Case {
        const char* name;
        Steps setup;
        const char* phase;
        double after; // the press comes this long after the last frame
        bool withheld;
    };
    // The corner-tap cases bracket the suppress window: a press 0.34 s after the tap is still
    // withheld and one at 0.36 s is not, so the window ends between them.
    const Case cases[] = {
        {"fresh recogniser", nothing, "idle", 0.0, false},
        {"idle just after a corner tap", cornerTap, "idle", 0.02, true},
        {"idle late in the suppress window", cornerTap, "idle", 0.34, true},
        {"idle after the suppress window", cornerTap, "idle", 0.36, false},
        {"idle after a single bottom tap", [](EngineDriver& d) { d.tap(0.5f, 0.03f); }, "idle", 0.02, true},
        {"idle after an edge touch that is no tap", [](EngineDriver& d) { d.tap(0.97f, 0.5f); }, "idle", 0.02,
         false},
        {"idle after a bottom tap with the bottom band's gestures off",
         [](EngineDriver& d) {
             // With both bottom gestures off, a bottom tap no longer counts, so a press just after
             // it is let through.
             d.engine.config().bottomSwipe = false;
             d.engine.config().bottomTap = false;
             d.tap(0.5f, 0.03f);
         },
         "idle", 0.02, false},
        {"ignored just after a corner tap",
         [](EngineDriver& d) {
             cornerTap(d);
             twoFingers(d);
         },
         "ignored", 0.02, true},
        {"ignored without a recent tap", twoFingers, "ignored", 0.02, false},
        {"candidate in an action corner", landInCorner, "candidate", 0, true},
        {"candidate on the bottom band", landOnBottom, "candidate", 0, false},
        {"candidate on a side edge", landOnRightEdge, "candidate", 0, false},
        {"candidate in a corner without action, on the bottom band",
         [](EngineDriver& d) {
             // With no action corners, this spot lies only in the bottom band, so it is answered
             // like the plain bottom-band candidate.
             d.engine.config().activeCorners = {};
             d.touch(0.97f, 0.03f);
         },
         "candidate", 0, false},
        {"sliding", slideRight, "sliding", 0, true},
        {"swiping", swipeBottom, "swiping", 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EngineDriver d;
        c.setup(d);
        // Stops the case if the setup missed its phase, because every press answer depends on the
        // phase.
        ASSERT_EQ(d.engine.phaseName(), c.phase);
        // d.t is the time of the last frame, so `after` is measured from it; this answer also sets
        // the release mark that the next line reads.
        EXPECT_EQ(d.engine.shouldSwallowMouseDown(d.t + c.after), c.withheld);
        EXPECT_EQ(d.engine.shouldSwallowMouseUp(), c.withheld);
        EXPECT_FALSE(d.engine.shouldSwallowMouseUp()) << "the release mark is cleared once read";
    }
}

TEST(EdgeEngineMousePress, PressDuringATouchChangesWhatItsLiftCountsAs) {
    // Each case's first touch is followed by an ordinary tap at the same place; a double tap
    // comes out exactly when the first touch counted as a tap.
    struct Case {
        const char* name;
        float x, y;
        Steps first;
        bool counts;
    };
    // A corner touch pressed just after landing, held `hold` seconds while moving down by
    // `travel`, then lifted 0.01 s later; hold 0.49 makes the whole touch 0.5 s long.
    auto pressed = [](double hold, float travel) {
        return [=](EngineDriver& d) {
            d.touch(0.97f, 0.95f);
            EXPECT_TRUE(d.engine.shouldSwallowMouseDown(d.t));
            d.touch(0.97f, 0.95f - travel, hold);
            d.lift(0.01);
        };
    };
    // The same touch with no mouse press, the baseline for each pressed case.
    auto unpressed = [](double hold, float travel) {
        return [=](EngineDriver& d) {
            d.touch(0.97f, 0.95f);
            d.touch(0.97f, 0.95f - travel, hold);
            d.lift(0.01);
        };
    };
    // A bottom touch whose press is not withheld, lifted `liftAfterPress` seconds after the press;
    // the 0.04 and 0.06 cases put the cutoff between them.
    auto bottomPress = [](double liftAfterPress) {
        return [=](EngineDriver& d) {
            d.touch(0.5f, 0.03f);
            d.touch(0.5f, 0.03f, 0.05);
            EXPECT_FALSE(d.engine.shouldSwallowMouseDown(d.t));
            d.lift(liftAfterPress);
        };
    };
    // A pressed corner touch still counts as a tap past an ordinary tap's length and movement, up
    // to a hold between 0.5 s and 0.65 s; unpressed touches of the same length or travel do not
    // count.
    const Case cases[] = {
        {"pressed corner touch held 0.5 s", 0.97f, 0.95f, pressed(0.49, 0), true},
        {"unpressed corner touch held 0.5 s", 0.97f, 0.95f, unpressed(0.49, 0), false},
        {"pressed corner touch held 0.65 s", 0.97f, 0.95f, pressed(0.64, 0), false},
        {"pressed corner touch moving 0.05", 0.97f, 0.95f, pressed(0.05, 0.05f), true},
        {"unpressed corner touch moving 0.05", 0.97f, 0.95f, unpressed(0.05, 0.05f), false},
        {"bottom touch lifting 0.04 s after a press", 0.5f, 0.03f, bottomPress(0.04), true},
        {"bottom touch lifting 0.06 s after a press", 0.5f, 0.03f, bottomPress(0.06), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EngineDriver d;
        d.engine.config().slideEdges = {}; // let the corner touch travel without becoming a slide
        c.first(d);
        // The follow-up tap comes 0.1 s after the first touch lifts, well inside the double-tap
        // window, so only whether the first touch counted decides the output.
        d.tap(c.x, c.y, 0.1);
        // The corner cases land at y 0.95 and the bottom cases at 0.03, so y above 0.5 chooses the
        // corner's double tap.
        const Outputs doubleTap{c.y > 0.5f ? O::cornerDoubleTap(Corner::topRight) : O::bottomDoubleTap()};
        EXPECT_EQ(d.out, c.counts ? doubleTap : Outputs{});
    }
}

TEST(EdgeEngineSlidePosition, IsPresentOnlyWhileSliding) {
    struct Case {
        const char* name;
        Steps setup;
        const char* phase;
        bool dragging;
        // Empty unless sliding; while sliding it holds the edge and the latest coordinate along
        // that edge.
        std::optional<EdgeEngine::SlidePosition> position;
    };
    // Swiping counts as dragging but has no slide position, which is why isDragging and
    // slidePosition are checked separately.
    const Case cases[] = {
        {"idle", nothing, "idle", false, std::nullopt},
        {"candidate", landOnRightEdge, "candidate", false, std::nullopt},
        {"ignored", twoFingers, "ignored", false, std::nullopt},
        {"right edge slide",
         [](EngineDriver& d) {
             slideRight(d);
             // The finger stops at 0.45 after the stroke ends at 0.4, and the position follows
             // this last frame.
             d.touch(0.97f, 0.45f);
         },
         "sliding", true, EdgeEngine::SlidePosition{SlideEdge::right, 0.45f}},
        {"left edge slide holding still",
         [](EngineDriver& d) {
             d.strokeY(0.02f, 0.6f, 0.5f, 5);
             d.touch(0.02f, 0.47f);
             // A repeated frame with no movement keeps the position at 0.47 rather than clearing
             // it.
             d.touch(0.02f, 0.47f);
         },
         "sliding", true, EdgeEngine::SlidePosition{SlideEdge::left, 0.47f}},
        {"top edge slide, position along x unscaled",
         [](EngineDriver& d) {
             // strokeX runs along the top at y 0.97; the final x of 0.42 comes through unchanged,
             // with no gain applied.
             d.strokeX(0.97f, 0.3f, 0.4f, 5);
             d.touch(0.42f, 0.96f);
         },
         "sliding", true, EdgeEngine::SlidePosition{SlideEdge::top, 0.42f}},
        {"swiping", swipeBottom, "swiping", true, std::nullopt},
        {"slide ended by lifting",
         [](EngineDriver& d) {
             slideRight(d);
             d.lift();
         },
         "idle", false, std::nullopt},
        {"slide ended by a second finger",
         [](EngineDriver& d) {
             slideRight(d);
             // A second finger during a slide moves to ignored and drops the position.
             twoFingers(d);
         },
         "ignored", false, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EngineDriver d;
        c.setup(d);
        EXPECT_EQ(d.engine.phaseName(), c.phase);
        EXPECT_EQ(d.engine.isDragging(), c.dragging);
        EXPECT_EQ(d.engine.slidePosition(), c.position);
    }
}

TEST(EdgeEngineDisabled, ClosesWhatRunsOnceThenIgnoresUntilTheFingerLifts) {
    struct Case {
        const char* name;
        Steps setup;
        Outputs closing;
    };
    const Case cases[] = {
        {"slide", slideRight, {O::slideEnded(SlideEdge::right), O::freezeCursor(false)}},
        {"top slide",
         [](EngineDriver& d) { d.strokeX(0.97f, 0.3f, 0.4f, 5); },
         {O::slideEnded(SlideEdge::top), O::freezeCursor(false)}},
        {"swipe", swipeBottom, {O::freezeCursor(false)}},
        {"candidate", landInCorner, {}},
        {"idle", nothing, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EngineDriver d;
        c.setup(d);
        // Disabling is seen on the next frame, which closes whatever the setup left running and
        // returns the closing outputs.
        d.engine.config().enabled = false;
        // For a slide this frame gives slideEnded and unfreezes the cursor, for a swipe it only
        // unfreezes, and for candidate or idle it gives nothing.
        EXPECT_EQ(d.touch(0.97f, 0.5f), c.closing);
        EXPECT_FALSE(d.engine.isDragging());
        EXPECT_EQ(d.engine.slidePosition(), std::nullopt);

        // Cleared so the next check sees only what this same finger produces from here on.
        d.out.clear();
        d.strokeY(0.97f, 0.5f, 0.8f);
        d.engine.config().enabled = true; // back on while the finger is still down
        // Enabling again mid-touch does not revive the finger: it stays ignored and produces
        // nothing until it lifts.
        d.strokeY(0.97f, 0.8f, 0.5f);
        EXPECT_EQ(d.out, Outputs{}) << describe(d.out);
        EXPECT_EQ(d.engine.phaseName(), "ignored");
        // Only the lift returns to idle; after it, a fresh 0.3 stroke starts a right-edge slide
        // again.
        d.lift();
        EXPECT_EQ(d.engine.phaseName(), "idle");

        d.strokeY(0.97f, 0.3f, 0.6f);
        ASSERT_FALSE(d.out.empty());
        EXPECT_EQ(d.out.front(), O::slideBegan(SlideEdge::right));
    }
}

// A touch while disabled goes to ignored, and the empty lift frame returns to idle with no output.
TEST(EdgeEngineDisabled, LiftingWhileOffReturnsToIdle) {
    EngineDriver d;
    d.engine.config().enabled = false;
    d.touch(0.97f, 0.5f);
    EXPECT_EQ(d.engine.phaseName(), "ignored");
    EXPECT_EQ(d.lift(), Outputs{});
    EXPECT_EQ(d.engine.phaseName(), "idle");
}

// Each case sets the config, plays a sequence of taps, and compares every output gathered in
// d.out.
TEST(EdgeEngineTaps, CountAcrossZonesAndWindows) {
    struct Case {
        const char* name;
        std::function<void(EdgeConfig&)> configure;
        Steps steps;
        Outputs expected;
    };
    // Leaves the defaults, where the top-right corner is the only action corner.
    auto none = [](EdgeConfig&) {};
    const Case cases[] = {
        {"lifts 0.34 s apart make a double",
         none,
         [](EngineDriver& d) {
             d.tap(0.97f, 0.95f);
             d.tap(0.97f, 0.95f, 0.26);
         },
         {O::cornerDoubleTap(Corner::topRight)}},
        {"lifts 0.36 s apart do not",
         none,
         [](EngineDriver& d) {
             d.tap(0.97f, 0.95f);
             d.tap(0.97f, 0.95f, 0.28);
         },
         {}},
        {"a touch of 0.28 s is a tap",
         none,
         [](EngineDriver& d) {
             // The extra arguments stretch the touch itself: 0.25 plus 0.03 gives the 0.28 s touch
             // of the name, and 0.3 plus 0.03 gives 0.33 s below, so the longest tap lies between
             // them.
             d.tap(0.97f, 0.95f, 0.15, 0.25, 0.03);
             d.tap(0.97f, 0.95f, 0.05);
         },
         {O::cornerDoubleTap(Corner::topRight)}},
        {"a touch of 0.33 s is not",
         none,
         [](EngineDriver& d) {
             d.tap(0.97f, 0.95f, 0.15, 0.3, 0.03);
             d.tap(0.97f, 0.95f, 0.01);
         },
         {}},
        {"a corner tap and a bottom tap do not pair",
         none,
         [](EngineDriver& d) {
             d.tap(0.97f, 0.95f);
             d.tap(0.5f, 0.03f);
         },
         {}},
        {"two different corners do not pair",
         [](EdgeConfig& c) {
             // Top-left is made active as well, so both taps count, yet different corners still do
             // not pair.
             c.activeCorners = {Corner::topLeft, Corner::topRight};
         },
         [](EngineDriver& d) {
             d.tap(0.03f, 0.95f);
             d.tap(0.97f, 0.95f);
         },
         {}},
        {"a corner tap between two bottom taps breaks their pair",
         [](EdgeConfig& c) { c.activeCorners = {Corner::bottomRight}; },
         [](EngineDriver& d) {
             // Bottom-right lies in both the corner and the bottom band; here its tap breaks the
             // bottom count, so the third tap does not pair with the first.
             d.tap(0.5f, 0.03f, 0.15, 0.02, 0.01);
             d.tap(0.97f, 0.03f, 0.02, 0.02, 0.01);
             d.tap(0.5f, 0.03f, 0.02, 0.02, 0.01);
         },
         {}},
        {"a touch outside every zone leaves the count alone",
         none,
         [](EngineDriver& d) {
             d.tap(0.97f, 0.95f);
             // A tap in the middle of the pad lies outside every zone and neither adds to the
             // count nor breaks it.
             d.tap(0.5f, 0.5f, 0.01, 0.02, 0.01);
             d.tap(0.97f, 0.95f, 0.01);
         },
         {O::cornerDoubleTap(Corner::topRight)}},
        {"a second finger spoils the tap",
         none,
         [](EngineDriver& d) {
             d.tap(0.97f, 0.95f);
             d.touch(0.97f, 0.95f, 0.05);
             // The second finger arrives before the lift, so this touch is not a tap and no double
             // follows.
             d.frame({{1, 4, 0.97f, 0.95f}, {2, 4, 0.5f, 0.5f}}, 0.02);
             d.lift(0.02);
         },
         {}},
        {"a tap may end with the finger in a lifting state",
         none,
         [](EngineDriver& d) {
             d.tap(0.97f, 0.95f);
             d.touch(0.97f, 0.95f, 0.1);
             // The contact's state changes to 7 in its last frame; the touch still ends as a tap.
             d.frame({{1, 7, 0.97f, 0.95f}}, 0.05);
             d.lift(0.01);
         },
         {O::cornerDoubleTap(Corner::topRight)}},
        {"a finger replaced by another in one frame still ends as a tap",
         none,
         [](EngineDriver& d) {
             d.tap(0.97f, 0.95f);
             d.touch(0.97f, 0.95f, 0.1);
             // Finger 2 replaces finger 1 in one frame, so finger 1 leaving is what ends the tap.
             d.touch(0.5f, 0.5f, 0.05, 2);
             d.touch(0.5f, 0.5f, 0.4, 2); // the tap was judged when finger 1 left, not now
             d.lift(0.01);
         },
         {O::cornerDoubleTap(Corner::topRight)}},
        {"bottom-left corner",
         [](EdgeConfig& c) { c.activeCorners = {Corner::bottomLeft}; },
         [](EngineDriver& d) {
             d.tap(0.03f, 0.03f);
             d.tap(0.03f, 0.03f);
         },
         {O::cornerDoubleTap(Corner::bottomLeft)}},
        {"a pending double followed by a tap elsewhere stays pending",
         [](EdgeConfig& c) { c.tripleCorners = {Corner::topRight}; },
         [](EngineDriver& d) {
             // With a triple armed on this corner, the second tap reports only a pending double;
             // after the bottom tap, the fourth corner tap makes neither a triple nor a plain
             // double.
             d.tap(0.97f, 0.95f);
             d.tap(0.97f, 0.95f);
             d.tap(0.5f, 0.03f);
             d.tap(0.97f, 0.95f);
         },
         {O::cornerDoubleTapPending(Corner::topRight)}},
        {"empty frames between taps change nothing",
         none,
         [](EngineDriver& d) {
             d.tap(0.97f, 0.95f);
             // Ten empty frames 0.01 s apart fill 0.1 s of the gap and leave the count unchanged.
             for (int i = 0; i < 10; ++i)
                 d.lift(0.01);
             d.tap(0.97f, 0.95f, 0.05);
         },
         {O::cornerDoubleTap(Corner::topRight)}},
        {"bottom taps with bottomTap off stay silent",
         [](EdgeConfig& c) { c.bottomTap = false; },
         [](EngineDriver& d) {
             d.tap(0.5f, 0.03f);
             d.tap(0.5f, 0.03f);
         },
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EngineDriver d;
        // The config is set before any frame, so it governs every touch in the case.
        c.configure(d.engine.config());
        c.steps(d);
        EXPECT_EQ(d.out, c.expected) << describe(d.out);
    }
}

TEST(EdgeEngineSlides, FirstAmountCarriesTheDistanceFromLandingThenPerFrame) {
    EngineDriver d;
    d.touch(0.97f, 0.3f);
    EXPECT_EQ(d.touch(0.97f, 0.32f), Outputs{}) << "0.02 is below the slide threshold";
    // 0.04 from landing crosses the threshold, and the first amount carries that whole distance,
    // not just the 0.02 moved in this frame.
    const Outputs began = d.touch(0.97f, 0.34f);
    // 64-bit, gain factor first, then the 32-bit distance.
    EXPECT_EQ(began, (Outputs{O::slideBegan(SlideEdge::right), O::freezeCursor(true),
                              O::slide(SlideEdge::right, 1.6666666666666667 * double(0.34f - 0.3f))}));
    // From here on, each frame gives only its own step: 0.01 times the 5/3 gain.
    EXPECT_EQ(d.touch(0.97f, 0.35f),
              Outputs{O::slide(SlideEdge::right, 1.6666666666666667 * double(0.35f - 0.34f))});
    EXPECT_EQ(d.touch(0.97f, 0.35f), Outputs{}) << "no movement, no slide";
    // Movement across a side edge is ignored; only the coordinate along the edge counts.
    EXPECT_EQ(d.touch(0.96f, 0.35f), Outputs{}) << "sideways movement is not along the edge";
    EXPECT_EQ(d.lift(), (Outputs{O::slideEnded(SlideEdge::right), O::freezeCursor(false)}));
}

TEST(EdgeEngineSlides, GainCombinesSensitivityFineAndReverse) {
    struct Case {
        float sensitivity;
        bool fine;
        bool reverse;
        double sum; // of a 0.3 slide up the right edge
    };
    // Sensitivity scales the base 0.3 × 5/3 = 0.5, fine scales it by 0.35 (0.175 / 0.5) and
    // reverse flips the sign: 0.5 × 1.5 × 0.35 = 0.2625, negated.
    const Case cases[] = {
        {1.0f, false, false, 0.5},   {1.5f, false, false, 0.75}, {1.0f, true, false, 0.175},
        {1.5f, true, true, -0.2625}, {0.5f, false, true, -0.25},
    };
    for (const Case& c : cases) {
        EngineDriver d;
        d.engine.config().sensitivity = c.sensitivity;
        d.engine.config().reverse = c.reverse;
        // Fine is a flag on the driver, not a config field.
        d.fine = c.fine;
        d.strokeY(0.97f, 0.3f, 0.6f);
        double sum = 0;
        // Only slide outputs carry an amount; slideBegan and freeze outputs are skipped.
        for (const EdgeOutput& o : d.out)
            if (auto* s = o.as<O::Slide>()) sum += s->amount;
        EXPECT_NEAR(sum, c.sum, 1e-5)
            << c.sensitivity << (c.fine ? " fine" : "") << (c.reverse ? " reverse" : "");
    }
}

TEST(EdgeEngineSlides, ConfigReplacedMidSlideAppliesFromTheNextFrameWithoutEndingIt) {
    EngineDriver d;
    d.strokeY(0.97f, 0.3f, 0.4f, 5);
    // Leaves the finger at 0.4, so the next step measures 0.05 from it.
    d.touch(0.97f, 0.4f);
    EdgeConfig config = d.engine.config();
    config.sensitivity = 2.0f;
    config.slideEdges = {}; // only new touches are classified by it
    // Replacing the whole config keeps the slide running; sensitivity 2 doubles the amount from
    // the very next frame.
    d.engine.setConfig(config);
    EXPECT_EQ(d.touch(0.97f, 0.45f),
              Outputs{O::slide(SlideEdge::right, 2.0 * 1.6666666666666667 * double(0.45f - 0.4f))});
    EXPECT_EQ(d.engine.phaseName(), "sliding");
}

TEST(EdgeEngineSlides, ZonesOverlapAndTheMoveDecides) {
    struct Case {
        const char* name;
        Steps steps;
        std::optional<EdgeOutput> first;
    };
    // The corner and bottom-right spots lie in more than one zone, and the direction of the first
    // move chooses the gesture.
    const Case cases[] = {
        {"corner touch moving left runs along the top",
         [](EngineDriver& d) { d.strokeX(0.95f, 0.97f, 0.8f); }, O::slideBegan(SlideEdge::top)},
        {"corner touch moving down runs along the right edge",
         [](EngineDriver& d) { d.strokeY(0.97f, 0.95f, 0.7f); }, O::slideBegan(SlideEdge::right)},
        {"bottom-right touch moving up is a right-edge slide",
         [](EngineDriver& d) { d.strokeY(0.97f, 0.03f, 0.3f); }, O::slideBegan(SlideEdge::right)},
        {"bottom-right touch moving left is a swipe", [](EngineDriver& d) { d.strokeX(0.03f, 0.97f, 0.6f); },
         O::freezeCursor(true)},
        {"a lone finger left after another lifted is never a gesture",
         [](EngineDriver& d) {
             // A second finger lands with the first; once it has gone, the lone finger left behind
             // stays unclassified and never slides.
             d.frame({{1, 4, 0.97f, 0.3f}, {2, 4, 0.5f, 0.5f}}, 0.01);
             d.strokeY(0.97f, 0.3f, 0.6f);
         },
         std::nullopt},
        {"a finger that wandered off the edge does not slide later",
         [](EngineDriver& d) {
             // The first stroke moves inward from the right edge to x 0.8; once off the edge, the
             // finger is not considered again, so the later stroke gives nothing.
             d.strokeX(0.3f, 0.97f, 0.8f, 5);
             d.strokeY(0.8f, 0.3f, 0.8f, 5);
         },
         std::nullopt},
        {"a move that can no longer be a swipe-in is dropped",
         [](EngineDriver& d) {
             // Only a left swipe-in is enabled, so a touch at x 0.02 can become that swipe-in or
             // nothing.
             d.engine.config().swipeIn = {PadEdge::left};
             d.touch(0.02f, 0.3f);
             d.touch(0.05f, 0.34f); // wandered 0.0625, too steep for a flick in
             d.touch(0.05f, 0.4f);
         },
         std::nullopt},
        {"contacts that do not touch are left out",
         [](EngineDriver& d) {
             // Eleven frames move contact 1 from y 0.3 to 0.5 while contacts in other states sit
             // still; only contact 1 counts, so the frame is not treated as several fingers.
             for (int i = 0; i <= 10; ++i)
                 d.frame({{5, 1, 0.5f, 0.5f},
                          {1, 3, 0.97f, 0.3f + 0.02f * float(i)},
                          {6, -1, 0.2f, 0.2f},
                          {7, 0, 0.1f, 0.1f},
                          {8, 5, 0.3f, 0.3f}},
                         0.01);
         },
         O::slideBegan(SlideEdge::right)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EngineDriver d;
        c.steps(d);
        // When an output is expected, only the first one is compared.
        if (c.first) {
            ASSERT_FALSE(d.out.empty());
            EXPECT_EQ(d.out.front(), *c.first) << describe(d.out);
        } else {
            EXPECT_EQ(d.out, Outputs{});
        }
    }
}

TEST(EdgeEngineSwipes, FireOnceFromTheLandingPoint) {
    EngineDriver d;
    d.touch(0.5f, 0.03f);
    // The first 0.02 move already starts the swipe and freezes the cursor, but fires nothing.
    EXPECT_EQ(d.touch(0.52f, 0.03f), Outputs{O::freezeCursor(true)});
    EXPECT_EQ(d.touch(0.62f, 0.03f), Outputs{}) << "0.12 × 1.6 is short of the fire distance";
    // 0.13 from landing gives 0.13 × 1.6 = 0.208, which fires, while 0.12 gives 0.192, which does
    // not; a move to the right reports true.
    EXPECT_EQ(d.touch(0.63f, 0.03f), Outputs{O::swipe(true)});
    d.strokeX(0.03f, 0.63f, 0.1f); // back past the landing point and beyond
    // Neither the return nor the long move left fires again, so a swipe fires once per touch.
    d.strokeX(0.03f, 0.1f, 0.9f);
    EXPECT_EQ(d.lift(), Outputs{O::freezeCursor(false)});
    EXPECT_EQ(d.out, (Outputs{O::freezeCursor(true), O::swipe(true), O::freezeCursor(false)}));
}

TEST(EdgeEngineSwipes, AFastFirstMoveFiresInTheSameFrame) {
    EngineDriver d;
    d.touch(0.3f, 0.03f);
    // One 0.2 move from landing, 0.32 after the 1.6 factor, both starts and fires the swipe in the
    // same frame; a move to the left reports false.
    EXPECT_EQ(d.touch(0.1f, 0.03f), (Outputs{O::freezeCursor(true), O::swipe(false)}));
}

TEST(EdgeEngineThreeFingers, LateFingersCountFromWhereTheyLand) {
    struct Case {
        const char* name;
        std::vector<std::vector<Contact>> frames; // 0.05 s apart, then all lift
        bool fires;
    };
    // Three contacts in a row at y 0.5; cMoved shifts c by 0.03 along x, which the case name gives
    // as 0.048, the same 1.6 factor as in the swipe tests.
    const Contact a{1, 4, 0.4f, 0.5f}, b{2, 4, 0.5f, 0.5f}, c{3, 4, 0.6f, 0.5f};
    const Contact cMoved{3, 4, 0.63f, 0.5f};
    // The "held too long" case keeps nine frames 0.05 s apart, so the fingers stay down 0.42 s
    // from the first frame to the lift.
    const Case cases[] = {
        {"all three together", {{a, b, c}}, true},
        {"third finger lands late", {{a, b}, {a, b, c}, {a, b, c}}, true},
        {"late finger then moves 0.048", {{a, b}, {a, b, c}, {a, b, cMoved}}, false},
        {"only two fingers", {{a, b}, {a, b}}, false},
        {"a fourth finger joins briefly",
         {{a, b, c}, {a, b, c, Contact{4, 4, 0.7f, 0.5f}}, {a, b, c}},
         false},
        {"held too long", std::vector<std::vector<Contact>>(9, {a, b, c}), false},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.name);
        EngineDriver d;
        // Turned on here, so no case depends on this setting's default.
        d.engine.config().threeFingerTap = true;
        for (const auto& f : tc.frames)
            d.frame(f, 0.05);
        d.lift(0.02);
        EXPECT_EQ(d.out, tc.fires ? Outputs{O::threeFingerTap()} : Outputs{}) << describe(d.out);
    }
}

TEST(EdgeEngineIdle, AnEmptyFrameWhileIdleReturnsNothingAndChangesNothing) {
    EngineDriver d;
    d.tap(0.97f, 0.95f);
    // Records when the counted tap lifted; the empty frames below advance d.t but must not move
    // that mark.
    const double lift = d.t;
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(d.lift(0.01), Outputs{});
    EXPECT_EQ(d.engine.phaseName(), "idle");
    // 0.3 s after the lift falls inside the 0.35 s window found in the first test, so the press is
    // still withheld only if the tap is still remembered.
    EXPECT_TRUE(d.engine.shouldSwallowMouseDown(lift + 0.3)) << "the tap that counted is still remembered";
}

TEST(EdgeEngineSlides, AContactWithoutAFiniteCoordinateCountsAsLifted) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    for (const Contact glitch :
         {Contact(1, 4, 0.97f, nan), Contact(1, 4, nan, 0.5f), Contact(1, 4, 0.97f, inf)}) {
        EngineDriver d;
        d.strokeY(0.97f, 0.3f, 0.4f, 5);
        // A non-finite coordinate on either axis ends the slide as a lift would, closing it and
        // unfreezing the cursor.
        EXPECT_EQ(d.frame({glitch}, 0.01),
                  (Outputs{O::slideEnded(SlideEdge::right), O::freezeCursor(false)}));
        EXPECT_EQ(d.engine.phaseName(), "idle");
        EXPECT_EQ(d.frame({glitch}, 0.01), Outputs{}) << "nor does it start anything";
    }
}

TEST(EdgeEngineContacts, OnlyStatesThreeAndFourTouch) {
    // Covers negative values, zero and values above four; only 3 and 4 may start a slide.
    for (std::int32_t state : {-4, -1, 0, 1, 2, 3, 4, 5, 6, 7}) {
        SCOPED_TRACE(state);
        EngineDriver d;
        for (int i = 0; i <= 10; ++i)
            d.frame({{1, state, 0.97f, 0.3f + 0.03f * static_cast<float>(i)}}, 0.01);
        d.lift();
        const bool touches = state == 3 || state == 4;
        EXPECT_EQ(!d.out.empty(), touches) << describe(d.out);
        if (touches) {
            EXPECT_EQ(d.out.front(), O::slideBegan(SlideEdge::right));
        }
    }
}
