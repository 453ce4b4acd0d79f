// SPDX-License-Identifier: GPL-3.0-or-later
// What the frames a pad sends all day cost the allocator on the touch thread: from the module's
// records through the decode, the lock and the recogniser to the hand-off. Counted, not timed.

#include "ControllerRig.h"
#include "CountingAllocator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace sorrelwick;
using namespace sorrelwick::testing;

namespace {

/// A started controller over the rig with the three-finger tap assigned, so its tracker sees every
/// frame as well.
struct Pad {
    ControllerRig rig;

    Pad() {
        rig.setMap([](GestureMap& m) { m.threeFingerTap = GestureAction(ActionKind::playPause); });
        rig.controller.start();
        rig.scheduler.runPending();
    }
    ~Pad() { rig.touch.stop(); }

    /// One frame as the module hands it over, then the main queue.
    void deliver(const std::vector<MTTouch>& frame) {
        rig.scheduler.advance(0.008);
        rig.touch.deliver(frame.data(), static_cast<std::int32_t>(frame.size()), 0.0);
        rig.scheduler.runPending();
    }
    void deliver(const std::vector<Contact>& contacts) { deliver(records(contacts)); }
};

TEST(TouchPathAllocation, SteadyFramesAllocateNothingFromTheRecordsToTheHandOff) {
    using Frames = std::function<std::vector<Contact>(int)>;
    const auto circle = [](int i, float r) {
        const float a = 0.1f * static_cast<float>(i);
        return std::pair{r * std::cos(a), r * std::sin(a)};
    };
    struct Case {
        const char* name;
        std::vector<std::vector<Contact>> leadIn; // brings the recogniser to the steady state
        Frames frame;
    };
    const Case cases[] = {
        {"empty frames", {}, [](int) { return std::vector<Contact>{}; }},
        {"one finger pointing",
         {},
         [&](int i) {
             const auto [dx, dy] = circle(i, 0.1f);
             return std::vector<Contact>{Contact(1, 4, 0.5f + dx, 0.5f + dy)};
         }},
        {"one finger resting on the edge",
         {},
         [](int) { return std::vector<Contact>{Contact(1, 4, 0.98f, 0.5f)}; }},
        {"one finger holding still mid-slide",
         {{Contact(1, 4, 0.98f, 0.3f)}, {Contact(1, 4, 0.98f, 0.4f)}},
         [](int) { return std::vector<Contact>{Contact(1, 4, 0.98f, 0.4f)}; }},
        {"five fingers moving",
         {},
         [&](int i) {
             const auto [dx, dy] = circle(i, 0.05f);
             std::vector<Contact> hand;
             for (int f = 0; f < 5; ++f)
                 hand.emplace_back(f + 1, 4, 0.2f + 0.15f * static_cast<float>(f) + dx, 0.5f + dy);
             return hand;
         }},
    };
    for (const Case& c : cases) {
        Pad pad;
        for (const auto& frame : c.leadIn)
            pad.deliver(frame);
        std::vector<std::vector<MTTouch>> frames;
        for (int i = 0; i < 200; ++i)
            frames.push_back(records(c.frame(i)));
        for (int i = 0; i < 10; ++i) // the first frames of a touch may size the buffers
            pad.deliver(frames[static_cast<std::size_t>(i)]);

        const long before = allocations.load();
        for (const auto& frame : frames)
            pad.deliver(frame);
        EXPECT_EQ(allocations.load() - before, 0) << c.name;
        EXPECT_EQ(pad.rig.scheduler.pendingCount(), 0u) << c.name;
    }
}

// A moving slide hands every frame over; the outputs travel in reused lists and the main queue is
// woken by a task made once, so a frame costs the allocator nothing, also when several frames wait
// for one wake.
TEST(TouchPathAllocation, AMovingSlideAllocatesNothingForItsHandOff) {
    Pad pad;
    // Up and down the right edge without a lift.
    auto at = [](int i) {
        return std::vector<Contact>{
            Contact(1, 4, 0.98f, 0.5f + 0.3f * std::sin(0.05f * static_cast<float>(i)))};
    };
    for (int i = 0; i < 20; ++i)
        pad.deliver(at(i));
    ASSERT_TRUE(pad.rig.controller.cursorFrozen()) << "the slide runs";

    // The first pass may grow the main queue's storage; the second is counted.
    long counted = 0;
    int woken = 0;
    for (int pass = 0; pass < 2; ++pass) {
        counted = 0;
        woken = 0;
        for (int i = 20; i < 220; ++i) {
            const int n = 200 * pass + i;
            const auto frame = records(at(n));
            const bool two = i % 3 == 0; // now and then two frames wait for one wake
            const auto next = records(at(n + 1));
            pad.rig.scheduler.advance(0.008);
            const long before = allocations.load();
            pad.rig.touch.deliver(frame.data(), static_cast<std::int32_t>(frame.size()), 0.0);
            if (two) pad.rig.touch.deliver(next.data(), static_cast<std::int32_t>(next.size()), 0.0);
            counted += allocations.load() - before;
            woken += pad.rig.scheduler.pendingCount() == 1;
            pad.rig.scheduler.runPending();
        }
    }
    EXPECT_EQ(counted, 0);
    EXPECT_GT(woken, 100) << "the frames were handed over";
    EXPECT_TRUE(pad.rig.controller.cursorFrozen());
}

} // namespace
