// SPDX-License-Identifier: GPL-3.0-or-later
#include "recogniser/EdgeEngine.h"
#include "recogniser/TransitionFault.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

using namespace sorrelwick;
using O = EdgeOutput;

namespace {

/// Random but reproducible frames: ids reused, fingers appearing without landing, states outside
/// the touching ones, time running backwards, coordinates off the pad, NaN and infinity.
class FrameGenerator {
public:
    // The seed fixes the mt19937 sequence, so each seed replays the same frames, times and
    // configurations.
    explicit FrameGenerator(unsigned seed) : rng_(seed) {}

    /// Mostly one finger stroking from an edge or corner, as gestures do; sometimes chaos.
    std::vector<Contact> next() {
        // Continues the current stroke: the finger moves by the stroke's drift plus a tenth of the
        // normal step, touching in state 4 95% of the time and state 3 otherwise.
        if (strokeLeft_ > 0) {
            --strokeLeft_;
            Finger& f = fingers_[strokeId_];
            f.x += strokeDx_ + static_cast<float>(step(rng_)) * 0.1f;
            f.y += strokeDy_ + static_cast<float>(step(rng_)) * 0.1f;
            return {Contact(strokeId_, chance(0.95) ? 4 : 3, spoil(f.x), spoil(f.y))};
        }
        // Half of the other frames start a new stroke with one of six ids, 0 to 30 frames left and
        // a position near an edge or corner half of the time; drift is up to 0.03 per frame on
        // each axis, cut tenfold half of the time, and 30% of starts send an empty frame so the
        // stroke's finger can later appear without a landing frame.
        if (chance(0.5)) {
            strokeId_ = pick(0, 5);
            strokeLeft_ = pick(0, 30);
            Finger& f = fingers_[strokeId_];
            f.x = edgeish();
            f.y = edgeish();
            strokeDx_ = static_cast<float>(uniform(-0.03, 0.03)) * (chance(0.5) ? 0.1f : 1.0f);
            strokeDy_ = static_cast<float>(uniform(-0.03, 0.03)) * (chance(0.5) ? 0.1f : 1.0f);
            return chance(0.3) ? std::vector<Contact>{}
                               : std::vector<Contact>{Contact(strokeId_, 4, f.x, f.y)};
        }
        std::vector<Contact> frame;
        if (chance(0.3)) return frame; // everything lifted
        // Up to 15 fingers are drawn from only six ids, so one frame can repeat an id.
        const int fingers = chance(0.05) ? pick(5, 15) : pick(1, 4);
        for (int i = 0; i < fingers; ++i) {
            const int id = pick(0, 5);
            Finger& f = fingers_[id];
            if (chance(0.1)) {
                f.x = edgeish();
                f.y = edgeish();
            } else {
                f.x += static_cast<float>(step(rng_));
                f.y += static_cast<float>(step(rng_));
            }
            // 80% of contacts are in state 3 or 4; the rest get one of seven other states,
            // including -1.
            const int state = chance(0.8) ? pick(3, 4) : std::array{-1, 0, 1, 2, 5, 6, 7}[pick(0, 6)];
            frame.emplace_back(id, state, spoil(f.x), spoil(f.y));
        }
        return frame;
    }

    // 3% of steps go back by up to 0.5 s, 3% jump 0.3 to 2 s, 2% do not advance, and the rest take
    // 4 to 40 ms.
    double dt() {
        if (chance(0.03)) return -uniform(0, 0.5); // out of order
        if (chance(0.03)) return uniform(0.3, 2.0);
        if (chance(0.02)) return 0;
        return uniform(0.004, 0.04);
    }

    EdgeConfig config() {
        EdgeConfig c;
        c.enabled = chance(0.9);
        c.edgeWidth = static_cast<float>(uniform(0.02, 0.2));
        c.activeArea = ActiveArea::allCases()[pick(0, 3)];
        c.reverse = chance(0.5);
        c.sensitivity = static_cast<float>(uniform(0.2, 3));
        c.slideEdges = {};
        for (auto e : SlideEdge::allCases())
            if (chance(0.7)) c.slideEdges.insert(e);
        c.bottomSwipe = chance(0.7);
        c.bottomTap = chance(0.7);
        c.threeFingerTap = chance(0.5);
        for (auto e : PadEdge::allCases())
            if (chance(0.4)) c.swipeIn.insert(e);
        c.activeCorners = {};
        for (auto k : Corner::allCases()) {
            if (chance(0.5)) c.activeCorners.insert(k);
            if (chance(0.3)) c.tripleCorners.insert(k);
        }
        c.requiredModifier = RequiredModifier::allCases()[pick(0, 2)];
        return c;
    }

    bool chance(double p) { return std::bernoulli_distribution(p)(rng_); }
    int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
    double uniform(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng_); }

private:
    struct Finger {
        float x = 0.5f, y = 0.5f;
    };
    // Only the reported value is spoiled: the finger's stored position stays intact. 1% become
    // NaN, 0.5% negative infinity and 1% land anywhere in -0.5 to 1.5, off the pad.
    float spoil(float v) {
        if (chance(0.01)) return std::numeric_limits<float>::quiet_NaN();
        if (chance(0.005)) return -std::numeric_limits<float>::infinity();
        if (chance(0.01)) return static_cast<float>(uniform(-0.5, 1.5));
        return v;
    }
    // Half of the values are uniform over 0 to 1; the others are pushed into the outer tenth, so v
    // = 0.3 gives 0.03 and v = 0.8 gives 1 - 0.2 * 0.1 = 0.98.
    float edgeish() {
        const double v = uniform(0, 1);
        return static_cast<float>(chance(0.5) ? v : (v < 0.5 ? v * 0.1 : 1 - (1 - v) * 0.1));
    }

    std::mt19937 rng_;
    std::normal_distribution<double> step{0, 0.02};
    // One slot for each id that pick(0, 5) can return.
    Finger fingers_[6];
    int strokeId_ = 0;
    int strokeLeft_ = 0;
    float strokeDx_ = 0, strokeDy_ = 0;
};

/// What the outputs promise the orchestrator, checked frame by frame.
struct Invariants {
    std::map<std::string, int> seen; // case names, so a dull generator shows
    // frozen follows the last FreezeCursor, sliding holds the edge of the open slide, and swiped
    // records whether a Swipe has fired since the last release.
    bool frozen = false;
    std::optional<SlideEdge> sliding;
    bool swiped = false;

    void frame(const std::vector<EdgeOutput>& out, const EdgeEngine& engine, const EdgeConfig& config,
               bool configStable) {
        for (std::size_t i = 0; i < out.size(); ++i) {
            const EdgeOutput& o = out[i];
            // Counted under the description's text before the first '(', the names the test's
            // final check looks for.
            ++seen[o.description().substr(0, o.description().find('('))];
            SCOPED_TRACE(describe(out));
            if (auto* f = o.as<O::FreezeCursor>()) {
                ASSERT_NE(f->freeze, frozen) << "freezes and releases alternate";
                frozen = f->freeze;
                if (!frozen) {
                    ASSERT_FALSE(sliding) << "a slide ends before the cursor is released";
                    swiped = false;
                }
            } else if (auto* b = o.as<O::SlideBegan>()) {
                ASSERT_FALSE(frozen);
                ASSERT_FALSE(sliding);
                ASSERT_LT(i + 2, out.size());
                ASSERT_EQ(out[i + 1], O::freezeCursor(true));
                ASSERT_TRUE(out[i + 2].is<O::Slide>());
                sliding = b->edge;
                // Odd seeds replace the configuration mid-stream, so the edge is checked against
                // it only when it stays fixed.
                if (configStable) {
                    ASSERT_TRUE(config.slideEdges.contains(b->edge));
                }
            } else if (auto* s = o.as<O::Slide>()) {
                ASSERT_EQ(sliding, s->edge);
                ASSERT_TRUE(std::isfinite(s->amount));
                ASSERT_NE(s->amount, 0.0);
            } else if (auto* e = o.as<O::SlideEnded>()) {
                ASSERT_EQ(sliding, e->edge);
                ASSERT_LT(i + 1, out.size());
                ASSERT_EQ(out[i + 1], O::freezeCursor(false));
                sliding.reset();
            } else if (o.is<O::Swipe>()) {
                ASSERT_TRUE(frozen && !sliding) << "a swipe fires only while swiping";
                ASSERT_FALSE(swiped) << "a swipe fires once per touch";
                swiped = true;
            } else if (o.is<O::ThreeFingerTap>()) {
                ASSERT_EQ(i, 0u);
                if (configStable) {
                    ASSERT_TRUE(config.threeFingerTap);
                }
            } else if (auto* p = o.as<O::CornerDoubleTapPending>()) {
                ASSERT_TRUE(config.tripleCorners.contains(p->corner));
            } else if (o.is<O::BottomDoubleTap>()) {
                ASSERT_TRUE(config.bottomTap);
            } else if (configStable) {
                if (auto* c = o.as<O::CornerDoubleTap>()) {
                    ASSERT_TRUE(config.activeCorners.contains(c->corner));
                }
                if (auto* c = o.as<O::CornerTripleTap>()) {
                    ASSERT_TRUE(config.activeCorners.contains(c->corner));
                }
                if (auto* s = o.as<O::EdgeSwipeIn>()) {
                    ASSERT_TRUE(config.swipeIn.contains(s->edge));
                }
            }
        }
        // After the frame's outputs, the engine's own drag and slide state must agree with what
        // the outputs announced.
        ASSERT_EQ(engine.isDragging(), frozen) << engine.phaseName();
        const auto position = engine.slidePosition();
        ASSERT_EQ(position.has_value(), sliding.has_value()) << engine.phaseName();
        if (position) {
            ASSERT_EQ(position->edge, *sliding);
            ASSERT_TRUE(std::isfinite(position->position));
        }
    }
};

} // namespace

// 48 seeds of 3000 frames each; even seeds keep their configuration, odd seeds replace it in about
// 1% of frames, and both toggle enabled in about 2% of frames.
TEST(EdgeEngineRobustness, KeepsItsPromisesOnAnyFrameStream) {
    std::map<std::string, int> seen;
    const auto faultsBefore = transitionFaultCount();
    for (unsigned seed = 1; seed <= 48; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        FrameGenerator gen(seed);
        EdgeEngine engine;
        engine.setConfig(gen.config());
        const bool configStable = seed % 2 == 0; // odd seeds also change the configuration on the way
        Invariants promises;
        double now = 1000;
        for (int frame = 0; frame < 3000; ++frame) {
            if (!configStable && gen.chance(0.01)) engine.setConfig(gen.config());
            if (gen.chance(0.02)) engine.config().enabled = !engine.config().enabled;
            now += gen.dt();
            // Read before processing, so the check covers a frame processed while disabled: such a
            // frame may only end a slide or release the cursor.
            const bool wasEnabled = engine.config().enabled;
            const auto out = engine.process(gen.next(), EdgeContext(now, gen.chance(0.8), gen.chance(0.2)));
            if (!wasEnabled) {
                for (const EdgeOutput& o : out)
                    ASSERT_TRUE(o.is<O::SlideEnded>() || o == O::freezeCursor(false))
                        << o << " while disabled";
            }
            promises.frame(out, engine, engine.config(), configStable);
            // An ASSERT failure inside promises.frame returns only from that function, so the test
            // stops here to avoid piling up failures from a broken state.
            if (::testing::Test::HasFatalFailure()) return;
            for (const auto& [name, n] : promises.seen)
                seen[name] += n;
            promises.seen.clear();
            // In about 5% of frames a press is probed at a time between 0.1 s before and 0.5 s
            // after now; the release must follow the same decision, and any press during a drag
            // must be withheld.
            if (gen.chance(0.05)) {
                const bool down = engine.shouldSwallowMouseDown(now + gen.uniform(-0.1, 0.5));
                ASSERT_EQ(engine.shouldSwallowMouseUp(), down);
                if (engine.isDragging()) {
                    ASSERT_TRUE(down) << "a press during a slide or swipe is withheld";
                }
            }
        }
    }
    // Totals across all seeds must include every output kind at least once, so the stream keeps
    // exercising each of them.
    for (const char* name :
         {"slideBegan", "slide", "slideEnded", "cornerDoubleTap", "cornerDoubleTapPending", "cornerTripleTap",
          "swipe", "edgeSwipeIn", "freezeCursor", "bottomDoubleTap", "threeFingerTap"})
        EXPECT_GT(seen[name], 0) << name << " never came out: the stream no longer exercises it";
    // The fault counter must not move, since the engine reports a frame event that its current
    // phase excludes through it.
    EXPECT_EQ(transitionFaultCount(), faultsBefore) << "a phase received a frame event its rules exclude";
}
