#include "diagnostics/SelfTest.h"

#include "actions/StepAccumulator.h"
#include "diagnostics/SettingsChecks.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iostream>

namespace sorrelwick {

namespace {

using Outputs = std::vector<EdgeOutput>;

std::string firstTwo(const Outputs& out) {
    return describe(Outputs(out.begin(),
                            out.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(2, out.size()))));
}

std::string lastThree(const Outputs& out) {
    return describe(
        Outputs(out.end() - static_cast<std::ptrdiff_t>(std::min<std::size_t>(3, out.size())), out.end()));
}

bool has(const Outputs& out, const EdgeOutput& o) {
    return std::find(out.begin(), out.end(), o) != out.end();
}

bool one(const Outputs& out, const EdgeOutput& o) {
    return std::count(out.begin(), out.end(), o) == 1;
}

bool last(const Outputs& out, const EdgeOutput& o) {
    return !out.empty() && out.back() == o;
}

} // namespace

std::string SelfTest::decimal(double v) {
    char buf[32]; // the longest double, "-2.2250738585072014e-308", needs 24
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    return ec == std::errc{} ? std::string(buf, end) : std::string("?");
}

void SelfTest::Report::check(std::string_view name, bool passed, const std::function<std::string()>& detail) {
    if (passed) {
        out_ << "PASS " << name << '\n';
        return;
    }
    out_ << "FAIL " << name << "  \u2014 " << (detail ? detail() : std::string()) << '\n';
    ++failures_;
}

void SelfTest::Script::frame(const std::vector<Point>& points, double dt) {
    t += dt;
    std::vector<Contact> contacts;
    contacts.reserve(points.size());
    for (const auto& [id, x, y] : points)
        contacts.emplace_back(id, 4, x, y);
    auto outputs = engine.process(contacts, EdgeContext(t, modifier, fine));
    out.insert(out.end(), outputs.begin(), outputs.end());
}

void SelfTest::Script::tap(float x, float y, double gap) {
    frame({{1, x, y}}, gap);
    frame({{1, x, y}}, 0.05);
    frame({}, 0.03);
}

double SelfTest::Script::total() const {
    double sum = 0;
    for (const EdgeOutput& o : out)
        if (const auto* slide = o.as<EdgeOutput::Slide>()) sum += slide->amount;
    return sum;
}

std::set<std::string> SelfTest::Script::controls() const {
    std::set<std::string> edges;
    for (const EdgeOutput& o : out)
        if (const auto* began = o.as<EdgeOutput::SlideBegan>()) edges.emplace(began->edge.rawValue());
    return edges;
}

void SelfTest::threeTap(Script& s, float move, int fingers) {
    std::vector<Point> down;
    std::vector<Point> moved;
    for (int id = 1; id <= fingers; ++id) {
        const float x = 0.40f + 0.08f * static_cast<float>(id - 1);
        down.emplace_back(id, x, 0.5f);
        moved.emplace_back(id, x + move, 0.5f);
    }
    s.frame(down, 0.2);
    s.frame(moved, 0.08);
    s.frame({}, 0.03);
}

void SelfTest::engineChecks(Report& report) {
    using O = EdgeOutput;
    using Controls = std::set<std::string>;

    // Strokes of finger 1 from (px, py) to (qx, qy): a landing frame, `steps` frames moving
    // linearly, each `dt` after the previous one, then the lift 0.01 s later. Coordinates in
    // 32-bit floats; a fixed coordinate stays exact because its difference is zero.
    auto stroke = [](Script& s, float px, float py, float qx, float qy, int steps, double dt) {
        s.frame({{1, px, py}}, dt);
        for (int i = 1; i <= steps; ++i) {
            const auto n = static_cast<float>(steps);
            const auto k = static_cast<float>(i);
            s.frame({{1, px + (qx - px) * k / n, py + (qy - py) * k / n}}, dt);
        }
        s.frame({}, 0.01);
    };
    auto vertical = [&](Script& s, float x, float a, float b) { stroke(s, x, a, x, b, 20, 0.01); };
    auto horizontal = [&](Script& s, float y, float a, float b) { stroke(s, a, y, b, y, 20, 0.01); };
    auto flick = [&](Script& s, float px, float py, float qx, float qy) {
        stroke(s, px, py, qx, qy, 8, 0.015);
    };
    auto outputs = [](const Script& s) { return [&s] { return describe(s.out); }; };
    auto total = [](const Script& s) { return [&s] { return decimal(s.total()); }; };
    auto tapTwice = [](Script& s, float x, float y) {
        s.tap(x, y, 0.15);
        s.tap(x, y, 0.15);
    };

    {
        Script s;
        vertical(s, 0.97f, 0.3f, 0.6f);
        report.check("right edge slide up",
                     s.controls() == Controls{"right"} && std::abs(s.total() - 0.5) < 0.02 &&
                         has(s.out, O::slideEnded(SlideEdge::right)),
                     outputs(s));
        report.check("cursor frozen then released",
                     has(s.out, O::freezeCursor(true)) && last(s.out, O::freezeCursor(false)),
                     [&s] { return lastThree(s.out); });
    }
    {
        Script s;
        vertical(s, 0.02f, 0.7f, 0.4f);
        report.check("left edge slide down", s.controls() == Controls{"left"} && s.total() < -0.45, total(s));
    }
    {
        Script s;
        s.engine.config().slideEdges = {SlideEdge::left, SlideEdge::top};
        vertical(s, 0.97f, 0.3f, 0.6f);
        report.check("an edge set to nothing is ignored", s.out.empty(), outputs(s));
    }
    {
        Script s;
        s.engine.config().reverse = true;
        vertical(s, 0.97f, 0.3f, 0.6f);
        report.check("reverse flips slide direction", s.total() < -0.45, total(s));
    }
    {
        Script s;
        s.engine.config().sensitivity = 2.0f;
        vertical(s, 0.97f, 0.3f, 0.45f);
        report.check("sensitivity scales slides", std::abs(s.total() - 0.5) < 0.02, total(s));
    }
    {
        Script s;
        s.fine = true;
        vertical(s, 0.97f, 0.3f, 0.6f);
        report.check("fine mode slows slides", std::abs(s.total() - 0.175) < 0.01, total(s));
    }
    {
        Script s;
        vertical(s, 0.5f, 0.3f, 0.6f);
        report.check("middle of the pad is ignored", s.out.empty(), outputs(s));
    }
    {
        Script s;
        horizontal(s, 0.5f, 0.98f, 0.70f);
        report.check("horizontal move off the edge is normal pointing", s.out.empty(), outputs(s));
    }
    {
        Script s;
        s.engine.config().activeArea = ActiveArea::quarter;
        vertical(s, 0.97f, 0.5f, 0.8f);
        report.check("active area limits where slides start", s.out.empty(), outputs(s));
    }
    {
        Script s;
        s.engine.config().activeArea = ActiveArea::quarter;
        vertical(s, 0.97f, 0.1f, 0.4f);
        report.check("active area still allows low starts", s.controls() == Controls{"right"});
    }
    {
        Script s;
        s.engine.config().edgeWidth = 0.1f;
        vertical(s, 0.92f, 0.3f, 0.6f);
        report.check("wider edge catches x=0.92", s.controls() == Controls{"right"});
    }
    {
        Script s;
        vertical(s, 0.92f, 0.3f, 0.6f);
        report.check("default 5% edge ignores x=0.92", s.out.empty());
    }
    {
        Script s;
        s.engine.config().requiredModifier = RequiredModifier::fn;
        s.modifier = false;
        vertical(s, 0.97f, 0.3f, 0.6f);
        report.check("required modifier blocks when not held", s.out.empty());
    }
    {
        Script s;
        s.engine.config().requiredModifier = RequiredModifier::fn;
        s.modifier = true;
        vertical(s, 0.97f, 0.3f, 0.6f);
        report.check("required modifier allows when held", s.controls() == Controls{"right"});
    }
    {
        Script s;
        tapTwice(s, 0.97f, 0.95f);
        report.check("double-tap top-right corner fires",
                     s.out == Outputs{O::cornerDoubleTap(Corner::topRight)}, outputs(s));
    }
    {
        Script s;
        s.tap(0.97f, 0.95f, 0.15);
        s.tap(0.97f, 0.95f, 0.8);
        report.check("slow taps don't mute", s.out.empty(), outputs(s));
    }
    {
        Script s;
        s.engine.config().tripleCorners = {Corner::topRight};
        for (int i = 0; i < 3; ++i)
            s.tap(0.97f, 0.95f, 0.15);
        report.check("triple-tap fires after a pending double",
                     s.out == Outputs{O::cornerDoubleTapPending(Corner::topRight),
                                      O::cornerTripleTap(Corner::topRight)},
                     outputs(s));
    }
    {
        Script s;
        s.engine.config().tripleCorners = {Corner::topRight};
        tapTwice(s, 0.97f, 0.95f);
        report.check("double-tap waits when a triple exists",
                     s.out == Outputs{O::cornerDoubleTapPending(Corner::topRight)}, outputs(s));
    }
    {
        Script s;
        s.engine.config().tripleCorners = {Corner::topRight};
        for (double gap : {0.15, 0.15, 0.8})
            s.tap(0.97f, 0.95f, gap);
        report.check("a late third tap isn't a triple", !has(s.out, O::cornerTripleTap(Corner::topRight)),
                     outputs(s));
    }
    {
        Script s;
        s.engine.config().tripleCorners = {Corner::topRight};
        for (double gap : {0.15, 0.15, 0.15, 0.6})
            s.tap(0.97f, 0.95f, gap);
        report.check("a fourth tap starts fresh", one(s.out, O::cornerTripleTap(Corner::topRight)),
                     outputs(s));
    }
    {
        Script s;
        for (int i = 0; i < 3; ++i)
            s.tap(0.5f, 0.03f, 0.15);
        report.check("bottom: triple tap is one double-tap", s.out == Outputs{O::bottomDoubleTap()},
                     outputs(s));
    }
    {
        Script s;
        s.engine.config().activeCorners = {Corner::topLeft, Corner::bottomRight};
        tapTwice(s, 0.03f, 0.95f);
        report.check("top-left corner fires", s.out == Outputs{O::cornerDoubleTap(Corner::topLeft)},
                     outputs(s));
    }
    {
        Script s;
        s.engine.config().activeCorners = {Corner::bottomRight};
        tapTwice(s, 0.97f, 0.03f);
        report.check("bottom corner action beats the media strip",
                     s.out == Outputs{O::cornerDoubleTap(Corner::bottomRight)}, outputs(s));
    }
    {
        Script s;
        s.engine.config().activeCorners = {};
        tapTwice(s, 0.97f, 0.95f);
        report.check("corners with no action do nothing", s.out.empty(), outputs(s));
    }
    {
        Script s;
        s.engine.config().activeCorners = {};
        tapTwice(s, 0.97f, 0.03f);
        report.check("unassigned bottom corner falls back to the bottom edge",
                     s.out == Outputs{O::bottomDoubleTap()}, outputs(s));
    }
    {
        Script s;
        horizontal(s, 0.97f, 0.3f, 0.6f);
        report.check("top edge slide right",
                     s.controls() == Controls{"top"} && std::abs(s.total() - 0.8) < 0.03,
                     [&s] { return decimal(s.total()) + " " + firstTwo(s.out); });
    }
    {
        Script s;
        horizontal(s, 0.97f, 0.6f, 0.4f);
        report.check("top edge slide left", s.controls() == Controls{"top"} && s.total() < -0.4, total(s));
    }
    {
        Script s;
        s.engine.config().slideEdges = {SlideEdge::left, SlideEdge::right};
        horizontal(s, 0.97f, 0.3f, 0.6f);
        report.check("top edge can be turned off", s.out.empty(), outputs(s));
    }
    {
        Script s;
        vertical(s, 0.97f, 0.97f, 0.60f);
        report.check("sliding down from the top-right corner is still the right edge",
                     s.controls() == Controls{"right"}, [&s] { return firstTwo(s.out); });
    }
    {
        Script s;
        horizontal(s, 0.03f, 0.3f, 0.7f);
        report.check("bottom swipe right fires once",
                     one(s.out, O::swipe(true)) && !has(s.out, O::swipe(false)), outputs(s));
    }
    {
        Script s;
        horizontal(s, 0.03f, 0.7f, 0.3f);
        report.check("bottom swipe left", has(s.out, O::swipe(false)) && !has(s.out, O::swipe(true)));
    }
    {
        Script s;
        tapTwice(s, 0.5f, 0.03f);
        report.check("double-tap bottom", s.out == Outputs{O::bottomDoubleTap()}, outputs(s));
    }
    {
        Script s;
        s.engine.config().bottomSwipe = false;
        s.engine.config().bottomTap = false;
        tapTwice(s, 0.5f, 0.03f);
        report.check("bottom edge can be turned off", s.out.empty());
    }
    {
        Script s;
        s.engine.config().bottomSwipe = false;
        horizontal(s, 0.03f, 0.3f, 0.7f);
        report.check("bottom swipe off leaves swipes alone", s.out.empty(), outputs(s));
    }
    {
        Script s;
        s.engine.config().bottomSwipe = false;
        tapTwice(s, 0.5f, 0.03f);
        report.check("bottom double-tap works without swipes", s.out == Outputs{O::bottomDoubleTap()},
                     outputs(s));
    }
    {
        Script s;
        s.engine.config().threeFingerTap = true;
        threeTap(s, 0, 3);
        report.check("three-finger tap fires", s.out == Outputs{O::threeFingerTap()}, outputs(s));
    }
    {
        Script s;
        threeTap(s, 0, 3);
        report.check("three-finger tap off by default", s.out.empty(), outputs(s));
    }
    {
        Script s;
        s.engine.config().threeFingerTap = true;
        threeTap(s, 0.1f, 3);
        report.check("three-finger drag isn't a tap", s.out.empty(), outputs(s));
    }
    {
        Script s;
        s.engine.config().threeFingerTap = true;
        threeTap(s, 0, 4);
        report.check("four-finger tap isn't a three-finger tap", s.out.empty(), outputs(s));
    }
    {
        Script s;
        s.engine.config().threeFingerTap = true;
        const std::vector<Point> fingers{{1, 0.4f, 0.5f}, {2, 0.5f, 0.5f}, {3, 0.6f, 0.5f}};
        s.frame(fingers, 0.2);
        s.frame(fingers, 0.5);
        s.frame({}, 0.03);
        report.check("three-finger long press isn't a tap", s.out.empty(), outputs(s));
    }
    {
        Script s;
        s.engine.config().swipeIn = {PadEdge::left};
        flick(s, 0.02f, 0.5f, 0.30f, 0.5f);
        report.check("quick flick in from the left fires", s.out == Outputs{O::edgeSwipeIn(PadEdge::left)},
                     outputs(s));
    }
    {
        Script s;
        s.engine.config().swipeIn = {PadEdge::right};
        flick(s, 0.98f, 0.5f, 0.70f, 0.52f);
        report.check("quick flick in from the right fires", s.out == Outputs{O::edgeSwipeIn(PadEdge::right)},
                     outputs(s));
    }
    {
        Script s;
        s.engine.config().swipeIn = {PadEdge::top};
        flick(s, 0.5f, 0.98f, 0.5f, 0.60f);
        report.check("quick flick down from the top fires", s.out == Outputs{O::edgeSwipeIn(PadEdge::top)},
                     outputs(s));
    }
    {
        Script s;
        s.engine.config().swipeIn = {PadEdge::bottom};
        flick(s, 0.5f, 0.02f, 0.5f, 0.40f);
        report.check("quick flick up from the bottom fires",
                     s.out == Outputs{O::edgeSwipeIn(PadEdge::bottom)}, outputs(s));
    }
    {
        Script s;
        flick(s, 0.02f, 0.5f, 0.30f, 0.5f);
        report.check("swipe-in is off until set", s.out.empty(), outputs(s));
    }
    {
        Script s;
        s.engine.config().swipeIn = {PadEdge::left};
        stroke(s, 0.02f, 0.5f, 0.30f, 0.5f, 30, 0.8 / 30); // 0.30f - 0.02f is exactly 0.28f
        report.check("slow move from the edge stays normal pointing", s.out.empty(), outputs(s));
    }
    {
        Script s;
        s.engine.config().swipeIn = {PadEdge::left};
        flick(s, 0.02f, 0.4f, 0.25f, 0.7f);
        report.check("diagonal move isn't a swipe-in", s.out.empty(), outputs(s));
    }
    {
        Script s;
        s.engine.config().swipeIn = {PadEdge::left};
        flick(s, 0.3f, 0.5f, 0.6f, 0.5f);
        report.check("flick from the middle isn't a swipe-in", s.out.empty(), outputs(s));
    }
    {
        Script s;
        s.engine.config().swipeIn = {PadEdge::left};
        vertical(s, 0.02f, 0.3f, 0.6f);
        report.check("left edge still slides with swipe-in on", s.controls() == Controls{"left"},
                     [&s] { return firstTwo(s.out); });
    }
    {
        Script s;
        s.engine.config().swipeIn = {PadEdge::bottom};
        horizontal(s, 0.03f, 0.3f, 0.7f);
        report.check("bottom swipe along still works with swipe-in on",
                     has(s.out, O::swipe(true)) && !has(s.out, O::edgeSwipeIn(PadEdge::bottom)), outputs(s));
    }
    {
        StepAccumulator steps;
        std::vector<std::int64_t> results;
        for (double delta : {0.04, 0.04, 0.04, -0.3})
            results.push_back(steps.feed(delta, 0.1));
        report.check("step slider counts whole steps both ways",
                     results == std::vector<std::int64_t>{0, 0, 1, -2}, [&results] {
                         std::string text = "[";
                         for (std::size_t i = 0; i < results.size(); ++i)
                             text += (i > 0 ? ", " : "") + std::to_string(results[i]);
                         return text + "]";
                     });
    }
    {
        Script s;
        for (int i = 0; i <= 20; ++i)
            s.frame({{1, 0.97f, 0.3f + 0.015f * static_cast<float>(i)}, {2, 0.5f, 0.5f}}, 0.01);
        s.frame({}, 0.01);
        report.check("two fingers are left alone", s.out.empty(), outputs(s));
    }
    {
        Script s;
        s.frame({{1, 0.97f, 0.3f}}, 0.01);
        for (int i = 1; i <= 10; ++i)
            s.frame({{1, 0.97f, 0.3f + 0.02f * static_cast<float>(i)}}, 0.01);
        s.frame({{1, 0.97f, 0.52f}, {2, 0.5f, 0.5f}}, 0.01);
        report.check("second finger ends a slide",
                     has(s.out, O::slideEnded(SlideEdge::right)) && last(s.out, O::freezeCursor(false)));
    }
    {
        Script s;
        s.engine.config().enabled = false;
        vertical(s, 0.97f, 0.3f, 0.6f);
        report.check("off switch disables everything", s.out.empty());
    }
    {
        Script s;
        s.tap(0.97f, 0.95f, 0.15);
        const bool down = s.engine.shouldSwallowMouseDown(s.t + 0.02);
        report.check("tap-to-click after an edge tap is swallowed", down && s.engine.shouldSwallowMouseUp());
    }
    {
        Script s;
        vertical(s, 0.5f, 0.3f, 0.31f);
        report.check("ordinary clicks pass through", !s.engine.shouldSwallowMouseDown(s.t + 0.02));
    }
    {
        Script s;
        s.frame({{1, 0.5f, 0.03f}}, 0.01);
        (void)s.engine.shouldSwallowMouseDown(s.t);
        s.frame({{1, 0.5f, 0.03f}}, 0.1);
        s.frame({}, 0.02);
        s.tap(0.5f, 0.03f, 0.15);
        report.check("a physical click at the bottom isn't half a double-tap", s.out.empty(), outputs(s));
    }
    {
        Script s;
        s.engine.config().tripleCorners = {Corner::topRight};
        for (int pass = 0; pass < 3; ++pass) {
            s.frame({{1, 0.97f, 0.95f}}, 0.12);
            const bool down = s.engine.shouldSwallowMouseDown(s.t);
            report.check("a click in an action corner is kept from apps",
                         down && s.engine.shouldSwallowMouseUp());
            s.frame({{1, 0.97f, 0.95f}}, 0.1);
            s.frame({}, 0.02);
        }
        report.check("triple physical click in a corner fires",
                     has(s.out, O::cornerTripleTap(Corner::topRight)), outputs(s));
    }
    {
        Script s;
        s.engine.config().activeCorners = {};
        s.frame({{1, 0.97f, 0.95f}}, 0.01);
        report.check("clicks in corners without actions pass through", !s.engine.shouldSwallowMouseDown(s.t));
    }
}

bool SelfTest::run(std::ostream& out, std::span<const Check> further) {
    Report report(out);
    engineChecks(report);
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
    const auto settings = settingsChecks(SettingsCheckSources::standard());
    return run(std::cout, settings);
}

} // namespace sorrelwick
