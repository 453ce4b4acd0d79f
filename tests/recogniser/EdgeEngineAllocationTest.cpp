// SPDX-License-Identifier: GPL-3.0-or-later
#include "CountingAllocator.h"
#include "recogniser/EdgeEngine.h"

#include <gtest/gtest.h>

#include <vector>

using namespace sorrelwick;

namespace {

// Reads the counter from CountingAllocator.h before and after the frames and advances now by 10 ms
// per frame; every frame must produce no output, so callers may pass only quiet frames.
long allocationsDuring(EdgeEngine& engine, const std::vector<std::vector<Contact>>& frames, double& now) {
    const long before = allocations.load();
    for (const auto& frame : frames) {
        now += 0.01;
        auto out = engine.process(frame, EdgeContext(now, true, false));
        EXPECT_TRUE(out.empty());
    }
    return allocations.load() - before;
}

} // namespace

TEST(EdgeEngineAllocation, QuietFramesAllocateNothing) {
    EdgeEngine engine;
    engine.config().threeFingerTap = true;
    double now = 100;
    const std::vector<std::vector<Contact>> idle(1000);
    EXPECT_EQ(allocationsDuring(engine, idle, now), 0) << "empty frames while idle";

    // State 1 at x 0.97 sits near the edge but is not a touching state, so it must stay quiet.
    const std::vector<std::vector<Contact>> hovering(100, {Contact(1, 1, 0.97f, 0.5f)});
    EXPECT_EQ(allocationsDuring(engine, hovering, now), 0) << "contacts that do not touch";

    // Warm the three-finger tracker once; after that its storage is reused.
    const std::vector<std::vector<Contact>> resting{{Contact(1, 4, 0.4f, 0.5f), Contact(2, 4, 0.5f, 0.5f)}};
    (void)allocationsDuring(engine, resting, now);
    (void)engine.process({}, EdgeContext(now += 1, true, false));

    // A touching finger at x 0.97 held still for 20 frames must leave the engine in the candidate
    // phase without allocating.
    const std::vector<std::vector<Contact>> candidate(20, {Contact(1, 4, 0.97f, 0.5f)});
    EXPECT_EQ(allocationsDuring(engine, candidate, now), 0) << "a finger resting on the edge";
    EXPECT_EQ(engine.phaseName(), "candidate");
}

TEST(EdgeEngineAllocation, AMovingSlideAllocatesOnlyItsOutputList) {
    EdgeEngine engine;
    double now = 100;
    (void)engine.process({Contact(1, 4, 0.97f, 0.3f)}, EdgeContext(now, true, false));
    (void)engine.process({Contact(1, 4, 0.97f, 0.35f)}, EdgeContext(now += 0.01, true, false));
    // The two frames above move the finger 0.05 down the edge, and that must start the drag before
    // measuring.
    ASSERT_TRUE(engine.isDragging());
    const long before = allocations.load();
    for (int i = 1; i <= 100; ++i) {
        auto out = engine.process({Contact(1, 4, 0.97f, 0.35f + 0.001f * float(i))},
                                  EdgeContext(now += 0.01, true, false));
        ASSERT_EQ(out.size(), 1u);
    }
    // One for the frame's contact list built here, one for the returned outputs.
    EXPECT_LE(allocations.load() - before, 200);
}
