// SPDX-License-Identifier: GPL-3.0-or-later
#include "diagnostics/SelfTest.h"

#include "actions/DisplayBrightness.h"
#include "actions/Microphone.h"
#include "actions/Permissions.h"
#include "actions/StepAccumulator.h"
#include "actions/SystemVolume.h"
#include "diagnostics/EngineDriver.h"
#include "diagnostics/GlowSequence.h"
#include "diagnostics/Probe.h"
#include "diagnostics/SettingsChecks.h"
#include "engine/MultitouchSource.h"
#include "overlays/EdgeGlow.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <iostream>
#include <set>
#include <thread>
#include <type_traits>
#include <vector>

namespace sorrelwick {

namespace {

using O = EdgeOutput;
using Outputs = std::vector<EdgeOutput>;
using Controls = std::set<std::string>;

/// One scenario: a fresh recogniser on a clock from 0, and what the scenario's questions got.
struct Scenario : EngineDriver {
    // Puts the synthetic clock at 0 instead of the driver's 100, so every scenario's frame times
    // count from the same origin.
    Scenario() { t = 0; }

    bool withheld = false;           // the answer about the scenario's mouse press
    std::vector<std::int64_t> steps; // the step slider's results, in the check that has no recogniser
};

using Step = std::function<void(Scenario&)>;
using Expectation = std::function<bool(const Scenario&)>;

/// What a failing check prints after its name.
enum class Detail { none, outputs, firstTwo, lastThree, total, totalAndFirstTwo, steps };

// One printed line of the self-test. runEngineChecks gives each check that has a script a fresh
// Scenario, applies configure to it, then repeats script and expect passes times.
struct EngineCheck {
    std::string_view name;
    Step configure; // before the first frame; empty: the defaults
    Step script;    // empty: no new scenario; the previous check's, as it ended, is judged again
    Expectation expect;
    Detail detail = Detail::none;
    int passes = 1; // script, check and line repeated on the same scenario
};

// All three steps are empty std::function values and differ only in name. A configure of defaults
// changes nothing. previousScenario as the configure together with noFrames as the script makes a
// check judge the last scenario again.
const Step defaults;
const Step previousScenario;
const Step noFrames;

/// One field of the recogniser's configuration changed.
template <class T>
Step with(T EdgeConfig::*field, std::type_identity_t<T> value) {
    // Writes through the pointer to member into the new engine's config before any frame.
    // type_identity_t keeps value out of deduction, so a braced list such as {Corner::topRight}
    // converts to the field's own type.
    return [field, value](Scenario& s) { s.engine.config().*field = value; };
}

// The stroke shapes. Finger 1 lands, moves in equal steps, lifts 0.01 s after the last one.
Step vertical(float x, float a, float b) {
    // Lands, then makes twenty steps 0.01 s apart, so the stroke takes 0.2 s from landing to its
    // last step. From 0.3 to 0.6, each step moves 0.015.
    return [=](Scenario& s) {
        s.stroke(x, a, x, b, 20, 0.01);
        s.lift(0.01);
    };
}
Step horizontal(float y, float a, float b) {
    return [=](Scenario& s) {
        s.stroke(a, y, b, y, 20, 0.01);
        s.lift(0.01);
    };
}
// Eight steps 0.015 s apart take 0.12 s, far quicker than the 0.2 s of the twenty-step strokes.
Step flick(float px, float py, float qx, float qy) {
    return [=](Scenario& s) {
        s.stroke(px, py, qx, qy, 8, 0.015);
        s.lift(0.01);
    };
}
// Each gap is the time from the previous frame to the landing. tap then rests 0.05 s and lifts
// 0.03 s later, so gaps of 0.15 put successive landings 0.23 s apart.
Step taps(float x, float y, std::vector<double> gaps) {
    return [=](Scenario& s) {
        for (double gap : gaps)
            s.tap(x, y, gap);
    };
}
// Two taps 0.15 s apart, the pattern every double-tap check uses.
Step tapTwice(float x, float y) {
    return taps(x, y, {0.15, 0.15});
}
/// `fingers` fingers side by side land, move `move` sideways 0.08 s later and lift.
Step threeTap(float move, int fingers) {
    // Fingers land 0.08 apart from x 0.40 at mid-height, 0.2 s in. They shift by move 0.08 s later
    // and lift 0.03 s after that. With move 0, the second frame repeats the first.
    return [=](Scenario& s) {
        std::vector<Contact> down;
        std::vector<Contact> moved;
        for (int id = 1; id <= fingers; ++id) {
            const float x = 0.40f + 0.08f * static_cast<float>(id - 1);
            down.emplace_back(id, 4, x, 0.5f);
            moved.emplace_back(id, 4, x + move, 0.5f);
        }
        s.frame(down, 0.2);
        s.frame(moved, 0.08);
        s.lift(0.03);
    };
}

// has, one and last compare with EdgeOutput's ==. one fails on a repeated output just as it fails
// on a missing one.
bool has(const Outputs& out, const EdgeOutput& o) {
    return std::find(out.begin(), out.end(), o) != out.end();
}
bool one(const Outputs& out, const EdgeOutput& o) {
    return std::count(out.begin(), out.end(), o) == 1;
}
// False when there are no outputs at all.
bool last(const Outputs& out, const EdgeOutput& o) {
    return !out.empty() && out.back() == o;
}
bool noOutputs(const Scenario& s) {
    return s.out.empty();
}
// Requires the same outputs in the same order, with nothing extra.
Expectation outputsAre(Outputs expected) {
    return [expected = std::move(expected)](const Scenario& s) { return s.out == expected; };
}
// Compares the set of edges that began a slide, so the number of slides on each edge does not
// matter.
Expectation controlsAre(Controls expected) {
    return [expected = std::move(expected)](const Scenario& s) { return s.controls() == expected; };
}

// Takes at most two outputs from the front, so a shorter list is described whole.
std::string firstTwo(const Outputs& out) {
    return describe(Outputs(out.begin(), out.begin() + std::min<std::ptrdiff_t>(2, std::ssize(out))));
}
// The same from the back. For five outputs, it describes the third to the fifth.
std::string lastThree(const Outputs& out) {
    return describe(Outputs(out.end() - std::min<std::ptrdiff_t>(3, std::ssize(out)), out.end()));
}

// Builds a failure's text only when called. Each Detail picks one view of the scenario.
std::string detailText(Detail detail, const Scenario& s) {
    switch (detail) {
    case Detail::none:
        break;
    case Detail::outputs:
        return describe(s.out);
    case Detail::firstTwo:
        return firstTwo(s.out);
    case Detail::lastThree:
        return lastThree(s.out);
    case Detail::total:
        return SelfTest::decimal(s.total());
    case Detail::totalAndFirstTwo:
        return SelfTest::decimal(s.total()) + " " + firstTwo(s.out);
    // The step slider's results are joined with commas, so {0, 0, 1, -2} prints as [0, 0, 1, -2].
    case Detail::steps: {
        std::string text = "[";
        for (std::size_t i = 0; i < s.steps.size(); ++i)
            text += (i > 0 ? ", " : "") + std::to_string(s.steps[i]);
        return text + "]";
    }
    }
    // Reached for none and for any value outside the listed cases, giving an empty detail.
    return {};
}

// In the order they print: name, configuration, script, expectation, detail of a failure.
std::vector<EngineCheck> engineChecks() {
    using enum Detail;
    // Order matters here: each check that uses previousScenario judges the scenario the check just
    // before it left behind.
    return {
        {"right edge slide up", defaults, vertical(0.97f, 0.3f, 0.6f),
         [](const Scenario& s) {
             // Climbing 0.3 of the right edge at default settings must total 0.5 within 0.02,
             // begin slides only on the right edge, and end the slide.
             return s.controls() == Controls{"right"} && std::abs(s.total() - 0.5) < 0.02 &&
                    has(s.out, O::slideEnded(SlideEdge::right));
         },
         outputs},
        {"cursor frozen then released", previousScenario, noFrames,
         [](const Scenario& s) {
             // Runs no frames, so this judges the right-edge slide again. Its outputs must include
             // a cursor freeze and end with the release.
             return has(s.out, O::freezeCursor(true)) && last(s.out, O::freezeCursor(false));
         },
         lastThree},
        {"left edge slide down", defaults, vertical(0.02f, 0.7f, 0.4f),
         [](const Scenario& s) { return s.controls() == Controls{"left"} && s.total() < -0.45; }, total},
        {"an edge set to nothing is ignored",
         with(&EdgeConfig::slideEdges, {SlideEdge::left, SlideEdge::top}), vertical(0.97f, 0.3f, 0.6f),
         noOutputs, outputs},
        {"reverse flips slide direction", with(&EdgeConfig::reverse, true), vertical(0.97f, 0.3f, 0.6f),
         [](const Scenario& s) { return s.total() < -0.45; }, total},
        {"sensitivity scales slides", with(&EdgeConfig::sensitivity, 2.0f), vertical(0.97f, 0.3f, 0.45f),
         [](const Scenario& s) { return std::abs(s.total() - 0.5) < 0.02; }, total},
        {"fine mode slows slides", [](Scenario& s) { s.fine = true; }, vertical(0.97f, 0.3f, 0.6f),
         [](const Scenario& s) { return std::abs(s.total() - 0.175) < 0.01; }, total},
        {"middle of the pad is ignored", defaults, vertical(0.5f, 0.3f, 0.6f), noOutputs, outputs},
        {"horizontal move off the edge is normal pointing", defaults, horizontal(0.5f, 0.98f, 0.70f),
         noOutputs, outputs},
        {"active area limits where slides start", with(&EdgeConfig::activeArea, ActiveArea::quarter),
         vertical(0.97f, 0.5f, 0.8f), noOutputs, outputs},
        {"active area still allows low starts", with(&EdgeConfig::activeArea, ActiveArea::quarter),
         vertical(0.97f, 0.1f, 0.4f), controlsAre({"right"})},
        {"wider edge catches x=0.92", with(&EdgeConfig::edgeWidth, 0.1f), vertical(0.92f, 0.3f, 0.6f),
         controlsAre({"right"})},
        {"default 5% edge ignores x=0.92", defaults, vertical(0.92f, 0.3f, 0.6f), noOutputs},
        {"required modifier blocks when not held",
         [](Scenario& s) {
             // Sets both the configured modifier and the modifier state that each frame passes in
             // its EdgeContext.
             s.engine.config().requiredModifier = RequiredModifier::fn;
             s.modifier = false;
         },
         vertical(0.97f, 0.3f, 0.6f), noOutputs},
        {"required modifier allows when held",
         [](Scenario& s) {
             s.engine.config().requiredModifier = RequiredModifier::fn;
             s.modifier = true;
         },
         vertical(0.97f, 0.3f, 0.6f), controlsAre({"right"})},
        {"double-tap top-right corner fires", defaults, tapTwice(0.97f, 0.95f),
         outputsAre({O::cornerDoubleTap(Corner::topRight)}), outputs},
        {"slow taps don't mute", defaults, taps(0.97f, 0.95f, {0.15, 0.8}), noOutputs, outputs},
        {"triple-tap fires after a pending double", with(&EdgeConfig::tripleCorners, {Corner::topRight}),
         taps(0.97f, 0.95f, {0.15, 0.15, 0.15}),
         outputsAre({O::cornerDoubleTapPending(Corner::topRight), O::cornerTripleTap(Corner::topRight)}),
         outputs},
        {"double-tap waits when a triple exists", with(&EdgeConfig::tripleCorners, {Corner::topRight}),
         tapTwice(0.97f, 0.95f), outputsAre({O::cornerDoubleTapPending(Corner::topRight)}), outputs},
        {"a late third tap isn't a triple", with(&EdgeConfig::tripleCorners, {Corner::topRight}),
         taps(0.97f, 0.95f, {0.15, 0.15, 0.8}),
         [](const Scenario& s) { return !has(s.out, O::cornerTripleTap(Corner::topRight)); }, outputs},
        {"a fourth tap starts fresh", with(&EdgeConfig::tripleCorners, {Corner::topRight}),
         taps(0.97f, 0.95f, {0.15, 0.15, 0.15, 0.6}),
         [](const Scenario& s) { return one(s.out, O::cornerTripleTap(Corner::topRight)); }, outputs},
        {"bottom: triple tap is one double-tap", defaults, taps(0.5f, 0.03f, {0.15, 0.15, 0.15}),
         outputsAre({O::bottomDoubleTap()}), outputs},
        {"top-left corner fires", with(&EdgeConfig::activeCorners, {Corner::topLeft, Corner::bottomRight}),
         tapTwice(0.03f, 0.95f), outputsAre({O::cornerDoubleTap(Corner::topLeft)}), outputs},
        {"bottom corner action beats the media strip",
         with(&EdgeConfig::activeCorners, {Corner::bottomRight}), tapTwice(0.97f, 0.03f),
         outputsAre({O::cornerDoubleTap(Corner::bottomRight)}), outputs},
        {"corners with no action do nothing", with(&EdgeConfig::activeCorners, {}), tapTwice(0.97f, 0.95f),
         noOutputs, outputs},
        {"unassigned bottom corner falls back to the bottom edge", with(&EdgeConfig::activeCorners, {}),
         tapTwice(0.97f, 0.03f), outputsAre({O::bottomDoubleTap()}), outputs},
        {"top edge slide right", defaults, horizontal(0.97f, 0.3f, 0.6f),
         [](const Scenario& s) {
             // A 0.3 move along the top edge must total 0.8 within 0.03, with the top as the only
             // slide edge.
             return s.controls() == Controls{"top"} && std::abs(s.total() - 0.8) < 0.03;
         },
         totalAndFirstTwo},
        {"top edge slide left", defaults, horizontal(0.97f, 0.6f, 0.4f),
         [](const Scenario& s) { return s.controls() == Controls{"top"} && s.total() < -0.4; }, total},
        {"top edge can be turned off", with(&EdgeConfig::slideEdges, {SlideEdge::left, SlideEdge::right}),
         horizontal(0.97f, 0.3f, 0.6f), noOutputs, outputs},
        {"sliding down from the top-right corner is still the right edge", defaults,
         vertical(0.97f, 0.97f, 0.60f), controlsAre({"right"}), firstTwo},
        {"bottom swipe right fires once", defaults, horizontal(0.03f, 0.3f, 0.7f),
         [](const Scenario& s) { return one(s.out, O::swipe(true)) && !has(s.out, O::swipe(false)); },
         outputs},
        {"bottom swipe left", defaults, horizontal(0.03f, 0.7f, 0.3f),
         [](const Scenario& s) { return has(s.out, O::swipe(false)) && !has(s.out, O::swipe(true)); }},
        {"double-tap bottom", defaults, tapTwice(0.5f, 0.03f), outputsAre({O::bottomDoubleTap()}), outputs},
        {"bottom edge can be turned off",
         [](Scenario& s) {
             // Both bottom gestures are turned off, so the double tap there must produce nothing.
             s.engine.config().bottomSwipe = false;
             s.engine.config().bottomTap = false;
         },
         tapTwice(0.5f, 0.03f), noOutputs},
        {"bottom swipe off leaves swipes alone", with(&EdgeConfig::bottomSwipe, false),
         horizontal(0.03f, 0.3f, 0.7f), noOutputs, outputs},
        {"bottom double-tap works without swipes", with(&EdgeConfig::bottomSwipe, false),
         tapTwice(0.5f, 0.03f), outputsAre({O::bottomDoubleTap()}), outputs},
        {"three-finger tap fires", with(&EdgeConfig::threeFingerTap, true), threeTap(0, 3),
         outputsAre({O::threeFingerTap()}), outputs},
        {"three-finger tap off by default", defaults, threeTap(0, 3), noOutputs, outputs},
        {"three-finger drag isn't a tap", with(&EdgeConfig::threeFingerTap, true), threeTap(0.1f, 3),
         noOutputs, outputs},
        {"four-finger tap isn't a three-finger tap", with(&EdgeConfig::threeFingerTap, true), threeTap(0, 4),
         noOutputs, outputs},
        {"three-finger long press isn't a tap", with(&EdgeConfig::threeFingerTap, true),
         [](Scenario& s) {
             // Three fingers are held still for 0.5 s before lifting, against 0.08 s in the
             // three-finger tap checks above.
             const std::vector<Contact> fingers{{1, 4, 0.4f, 0.5f}, {2, 4, 0.5f, 0.5f}, {3, 4, 0.6f, 0.5f}};
             s.frame(fingers, 0.2);
             s.frame(fingers, 0.5);
             s.lift(0.03);
         },
         noOutputs, outputs},
        {"quick flick in from the left fires", with(&EdgeConfig::swipeIn, {PadEdge::left}),
         flick(0.02f, 0.5f, 0.30f, 0.5f), outputsAre({O::edgeSwipeIn(PadEdge::left)}), outputs},
        {"quick flick in from the right fires", with(&EdgeConfig::swipeIn, {PadEdge::right}),
         flick(0.98f, 0.5f, 0.70f, 0.52f), outputsAre({O::edgeSwipeIn(PadEdge::right)}), outputs},
        {"quick flick down from the top fires", with(&EdgeConfig::swipeIn, {PadEdge::top}),
         flick(0.5f, 0.98f, 0.5f, 0.60f), outputsAre({O::edgeSwipeIn(PadEdge::top)}), outputs},
        {"quick flick up from the bottom fires", with(&EdgeConfig::swipeIn, {PadEdge::bottom}),
         flick(0.5f, 0.02f, 0.5f, 0.40f), outputsAre({O::edgeSwipeIn(PadEdge::bottom)}), outputs},
        {"swipe-in is off until set", defaults, flick(0.02f, 0.5f, 0.30f, 0.5f), noOutputs, outputs},
        {"slow move from the edge stays normal pointing", with(&EdgeConfig::swipeIn, {PadEdge::left}),
         [](Scenario& s) {
             // The same distance as the left flick, but spread over 0.8 s instead of 0.12 s.
             s.stroke(0.02f, 0.5f, 0.30f, 0.5f, 30, 0.8 / 30); // 0.30f - 0.02f is exactly 0.28f
             s.lift(0.01);
         },
         noOutputs, outputs},
        {"diagonal move isn't a swipe-in", with(&EdgeConfig::swipeIn, {PadEdge::left}),
         flick(0.02f, 0.4f, 0.25f, 0.7f), noOutputs, outputs},
        {"flick from the middle isn't a swipe-in", with(&EdgeConfig::swipeIn, {PadEdge::left}),
         flick(0.3f, 0.5f, 0.6f, 0.5f), noOutputs, outputs},
        {"left edge still slides with swipe-in on", with(&EdgeConfig::swipeIn, {PadEdge::left}),
         vertical(0.02f, 0.3f, 0.6f), controlsAre({"left"}), firstTwo},
        {"bottom swipe along still works with swipe-in on", with(&EdgeConfig::swipeIn, {PadEdge::bottom}),
         horizontal(0.03f, 0.3f, 0.7f),
         [](const Scenario& s) {
             // A swipe along the bottom must still appear, and no swipe-in from the bottom may be
             // reported alongside it.
             return has(s.out, O::swipe(true)) && !has(s.out, O::edgeSwipeIn(PadEdge::bottom));
         },
         outputs},
        {"step slider counts whole steps both ways", defaults,
         [](Scenario& s) {
             // No frames are fed here. The deltas go straight to a StepAccumulator, and its
             // results are kept on the scenario for the steps detail.
             StepAccumulator steps;
             for (double delta : {0.04, 0.04, 0.04, -0.3})
                 s.steps.push_back(steps.feed(delta, 0.1));
         },
         [](const Scenario& s) {
             return s.steps == std::vector<std::int64_t>{0, 0, 1, -2};
         },
         steps},
        {"two fingers are left alone", defaults,
         [](Scenario& s) {
             // Finger 1 climbs the right edge by 0.015 per frame while finger 2 rests mid-pad in
             // every frame.
             for (int i = 0; i <= 20; ++i)
                 s.frame({{1, 4, 0.97f, 0.3f + 0.015f * static_cast<float>(i)}, {2, 4, 0.5f, 0.5f}}, 0.01);
             s.lift(0.01);
         },
         noOutputs, outputs},
        {"second finger ends a slide", defaults,
         [](Scenario& s) {
             s.touch(0.97f, 0.3f, 0.01);
             for (int i = 1; i <= 10; ++i)
                 s.touch(0.97f, 0.3f + 0.02f * static_cast<float>(i), 0.01);
             // Finger 1 has climbed to 0.52 on the edge when finger 2 lands mid-pad. No lift
             // follows, so the slide's end must come from the second finger alone.
             s.frame({{1, 4, 0.97f, 0.52f}, {2, 4, 0.5f, 0.5f}}, 0.01);
         },
         [](const Scenario& s) {
             return has(s.out, O::slideEnded(SlideEdge::right)) && last(s.out, O::freezeCursor(false));
         }},
        {"off switch disables everything", with(&EdgeConfig::enabled, false), vertical(0.97f, 0.3f, 0.6f),
         noOutputs},
        {"tap-to-click after an edge tap is swallowed", defaults,
         [](Scenario& s) {
             s.tap(0.97f, 0.95f, 0.15);
             // Asked 0.02 s after the lift. Both the down and the up that follows it must be
             // withheld.
             s.withheld = s.engine.shouldSwallowMouseDown(s.t + 0.02) && s.engine.shouldSwallowMouseUp();
         },
         [](const Scenario& s) { return s.withheld; }},
        {"ordinary clicks pass through", defaults,
         [](Scenario& s) {
             // A short stroke in the middle of the pad, then a press 0.02 s after its lift, which
             // must not be withheld.
             vertical(0.5f, 0.3f, 0.31f)(s);
             s.withheld = s.engine.shouldSwallowMouseDown(s.t + 0.02);
         },
         [](const Scenario& s) { return !s.withheld; }},
        {"a physical click at the bottom isn't half a double-tap", defaults,
         [](Scenario& s) {
             // A landing, a press at that same instant, 0.1 s of holding and a lift make a
             // physical click. The ordinary tap that follows must not complete a bottom double tap
             // with it.
             s.touch(0.5f, 0.03f, 0.01);
             (void)s.engine.shouldSwallowMouseDown(s.t);
             s.touch(0.5f, 0.03f, 0.1);
             s.lift(0.02);
             s.tap(0.5f, 0.03f, 0.15);
         },
         noOutputs, outputs},
        {"a click in an action corner is kept from apps",
         with(&EdgeConfig::tripleCorners, {Corner::topRight}),
         [](Scenario& s) {
             // Runs for three passes on the same scenario. Each pass presses in the corner, asks
             // about the down and the up, holds 0.1 s and lifts. The next check looks for the
             // triple tap these three clicks made.
             s.touch(0.97f, 0.95f, 0.12);
             s.withheld = s.engine.shouldSwallowMouseDown(s.t) && s.engine.shouldSwallowMouseUp();
             s.touch(0.97f, 0.95f, 0.1);
             s.lift(0.02);
         },
         [](const Scenario& s) { return s.withheld; }, none, 3},
        {"triple physical click in a corner fires", previousScenario, noFrames,
         [](const Scenario& s) { return has(s.out, O::cornerTripleTap(Corner::topRight)); }, outputs},
        {"clicks in corners without actions pass through", with(&EdgeConfig::activeCorners, {}),
         [](Scenario& s) {
             // With no active corners, a press while touching the top-right corner must pass
             // through.
             s.touch(0.97f, 0.95f, 0.01);
             s.withheld = s.engine.shouldSwallowMouseDown(s.t);
         },
         [](const Scenario& s) { return !s.withheld; }},
    };
}

// A check with a script gets a fresh scenario with its configuration applied. A check without one
// reuses the scenario the previous check left.
void runEngineChecks(SelfTest::Report& report) {
    std::optional<Scenario> scenario;
    for (const EngineCheck& check : engineChecks()) {
        if (check.script) {
            scenario.emplace();
            if (check.configure) check.configure(*scenario);
        }
        // Every pass runs the script again on the same scenario and prints its own PASS or FAIL
        // line.
        for (int pass = 0; pass < check.passes; ++pass) {
            if (check.script) check.script(*scenario);
            const Scenario& s = *scenario;
            std::function<std::string()> detail;
            // A closure over check and s. Report::check calls it only on failure, so passing
            // checks never build their text.
            if (check.detail != Detail::none) detail = [&] { return detailText(check.detail, s); };
            report.check(check.name, check.expect(s), detail);
        }
    }
}

} // namespace

// to_chars without a format gives the shortest text that reads back to the same double, for
// example 0.175 as "0.175". A failed conversion prints "?".
std::string SelfTest::decimal(double v) {
    char buf[32]; // the longest double, "-2.2250738585072014e-308", needs 24
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    return ec == std::errc{} ? std::string(buf, end) : std::string("?");
}

// A pass prints only PASS and the name. A failure adds a dash, the detail text if a detail was
// given, and one to the failure count.
void SelfTest::Report::check(std::string_view name, bool passed, const std::function<std::string()>& detail) {
    if (passed) {
        out_ << "PASS " << name << '\n';
        return;
    }
    out_ << "FAIL " << name << "  \u2014 " << (detail ? detail() : std::string()) << '\n';
    ++failures_;
}

// The engine checks run first, then the caller's further checks, all into one report. Returns true
// only when no check failed.
bool SelfTest::run(std::ostream& out, std::span<const Check> further) {
    Report report(out);
    runEngineChecks(report);
    for (const Check& check : further)
        check(report);
    if (report.failures() == 0)
        out << "All self-tests passed.\n";
    else
        out << report.failures() << " self-test(s) failed.\n";
    out.flush();
    return report.failures() == 0;
}

bool SelfTest::run() {
    // The settings checks use the standard sources and run after the engine checks, all printed to
    // standard output.
    const auto settings = settingsChecks(SettingsCheckSources::standard());
    return run(std::cout, settings);
}

void SelfTest::probe() {
    // Wires the probe to the shared services. Waiting is a plain sleep of the calling thread.
    const Probe::Ports ports{MultitouchSource::shared(),
                             SystemVolume::shared(),
                             DisplayBrightness::shared(),
                             Permissions::shared(),
                             Microphone::shared(),
                             [](double seconds) {
                                 // Before the application exists nothing else waits on this thread:
                                 // the touch module, the sound server's client and the bus have their own.
                                 std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
                             }};
    Probe::run(ports, std::cout);
}

// Starts the glow script on the main scheduler and returns at once. The script calls endProcess
// once that scheduler reaches GlowSequence::endAt.
void SelfTest::glowTest(std::function<void()> endProcess) {
    EdgeGlow& glow = EdgeGlow::shared();
    // The window-number callback captures the shared glow by reference, so the window is built
    // only when a marker asks for its number.
    GlowSequence::start(GlowSequence::Ports{glow, [&glow] { return glow.windowNumber(); }, Scheduler::main(),
                                            std::cout, std::move(endProcess)});
}

} // namespace sorrelwick
