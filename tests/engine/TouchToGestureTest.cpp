// SPDX-License-Identifier: GPL-3.0-or-later
// End to end: a recorded right-edge slide played by the multitouch module's replay device, read by
// the touch source on the module's thread and recognised by the recogniser.

#include "engine/MultitouchSource.h"
#include "recogniser/EdgeEngine.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

using namespace sorrelwick;

namespace {

struct Played {
    std::vector<EdgeOutput> outputs;
    int frames = 0;
    bool onModuleThread = true;
    bool usingBuiltIn = false;
    std::uint64_t deviceID = 0;
    bool ended = false;
};

// Plays a recording through the replay device into the recogniser until the device ends.
Played play(const char* recording) {
    setenv("SORRELWICK_REPLAY", recording, 1);
    setenv("SORRELWICK_REPLAY_PACE", "fast", 1);

    std::mutex lock;
    EdgeEngine engine;
    Played played;
    const auto testThread = std::this_thread::get_id();

    MultitouchSource source(MT_MODULE_PATH);
    source.onFrame = [&](const std::vector<Contact>& contacts, double timestamp) {
        std::lock_guard guard(lock);
        ++played.frames;
        played.onModuleThread = played.onModuleThread && std::this_thread::get_id() != testThread;
        // The recording's own clock stands in for uptime, so replay speed does not matter.
        for (const EdgeOutput& o : engine.process(contacts, EdgeContext(timestamp, true, false)))
            played.outputs.push_back(o);
    };
    if (!source.start()) return played;
    played.usingBuiltIn = source.usingBuiltIn();
    played.deviceID = source.deviceID();

    // The replay device ends with its recording, as an unplugged pad would.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (source.isRunning() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    played.ended = !source.isRunning();
    // What was delivered by the time the device ended, before stop() could add anything.
    std::lock_guard guard(lock);
    return played;
}

TEST(TouchToGesture, ReplayedRightEdgeSlideBecomesASlide) {
    const Played played = play(MT_TEST_DATA "/right-edge-slide.txt");
    ASSERT_TRUE(played.ended) << "the recording did not finish in time";
    EXPECT_TRUE(played.usingBuiltIn);
    EXPECT_NE(played.deviceID, 0u);
    const std::vector<EdgeOutput>& outputs = played.outputs;

    EXPECT_EQ(played.frames, 26);
    EXPECT_TRUE(played.onModuleThread);
    ASSERT_GE(outputs.size(), 5u) << describe(outputs);
    EXPECT_EQ(outputs[0], EdgeOutput::slideBegan(SlideEdge::right));
    EXPECT_EQ(outputs[1], EdgeOutput::freezeCursor(true));
    EXPECT_EQ(outputs[outputs.size() - 2], EdgeOutput::slideEnded(SlideEdge::right));
    EXPECT_EQ(outputs.back(), EdgeOutput::freezeCursor(false));
    double total = 0;
    for (std::size_t i = 2; i + 2 < outputs.size(); ++i) {
        const auto* slide = outputs[i].as<EdgeOutput::Slide>();
        ASSERT_NE(slide, nullptr) << describe(outputs);
        EXPECT_EQ(slide->edge, SlideEdge::right);
        total += slide->amount;
    }
    // From y 0.3 up to 0.7, with the slide gain of 5/3.
    EXPECT_NEAR(total, 0.4 * 5.0 / 3.0, 0.01) << describe(outputs);
}

// The pad goes away mid-slide: the slide still ends and the pointer is let go.
TEST(TouchToGesture, SlideEndsWhenTheRecordingStopsWithTheFingerDown) {
    const Played played = play(MT_TEST_DATA "/right-edge-slide-cut.txt");
    ASSERT_TRUE(played.ended) << "the recording did not finish in time";
    const std::vector<EdgeOutput>& outputs = played.outputs;
    ASSERT_GE(outputs.size(), 4u) << describe(outputs);
    EXPECT_EQ(outputs[0], EdgeOutput::slideBegan(SlideEdge::right));
    EXPECT_EQ(outputs[1], EdgeOutput::freezeCursor(true));
    EXPECT_EQ(outputs[outputs.size() - 2], EdgeOutput::slideEnded(SlideEdge::right)) << describe(outputs);
    EXPECT_EQ(outputs.back(), EdgeOutput::freezeCursor(false)) << describe(outputs);
}

} // namespace
