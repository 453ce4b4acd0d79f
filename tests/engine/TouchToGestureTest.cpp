// End to end: a recorded right-edge slide played by the multitouch module's replay device, read by
// the touch source on the module's thread and recognised by the recogniser.

#include "engine/EdgeEngine.h"
#include "engine/MultitouchSource.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

using namespace sorrelwick;

namespace {

TEST(TouchToGesture, ReplayedRightEdgeSlideBecomesASlide) {
    setenv("SORRELWICK_REPLAY", MT_TEST_DATA "/right-edge-slide.txt", 1);
    setenv("SORRELWICK_REPLAY_PACE", "fast", 1);

    std::mutex lock;
    EdgeEngine engine;
    std::vector<EdgeOutput> outputs;
    int frames = 0;
    bool onModuleThread = true;
    const auto testThread = std::this_thread::get_id();

    MultitouchSource source(MT_MODULE_PATH);
    source.onFrame = [&](const std::vector<Contact>& contacts, double timestamp) {
        std::lock_guard guard(lock);
        ++frames;
        onModuleThread = onModuleThread && std::this_thread::get_id() != testThread;
        // The recording's own clock stands in for uptime, so replay speed does not matter.
        for (const EdgeOutput& o : engine.process(contacts, EdgeContext(timestamp, true, false)))
            outputs.push_back(o);
    };
    ASSERT_TRUE(source.start());
    EXPECT_TRUE(source.usingBuiltIn());
    EXPECT_NE(source.deviceID(), 0u);

    // The replay device ends with its recording, as an unplugged pad would.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (source.isRunning() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    ASSERT_FALSE(source.isRunning()) << "the recording did not finish in time";
    source.stop();

    std::lock_guard guard(lock);
    EXPECT_EQ(frames, 26);
    EXPECT_TRUE(onModuleThread);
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

} // namespace
