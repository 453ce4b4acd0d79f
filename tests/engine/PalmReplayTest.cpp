// SPDX-License-Identifier: GPL-3.0-or-later
// End to end: palms, thumbs and touches made while typing, played by the multitouch module's replay
// device (with a keyboard recording beside the pad's), read by the touch source and given to the
// recogniser, which must not see them as gestures.

#include "engine/MultitouchSource.h"
#include "recogniser/EdgeEngine.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

using namespace sorrelwick;

namespace {

struct Played {
    std::vector<EdgeOutput> outputs;
    std::int64_t palms = -1;
    std::int64_t palmsAfterStop = -1;
    bool ended = false;
};

Played play(const std::string& pad, const char* keys) {
    setenv("SORRELWICK_REPLAY", (std::string(MT_TEST_DATA) + "/" + pad).c_str(), 1);
    setenv("SORRELWICK_REPLAY_PACE", "fast", 1);
    if (keys)
        setenv("SORRELWICK_REPLAY_KEYS", (std::string(MT_TEST_DATA) + "/" + keys).c_str(), 1);
    else
        unsetenv("SORRELWICK_REPLAY_KEYS");

    std::mutex lock;
    EdgeEngine engine;
    Played played;
    MultitouchSource source(MT_MODULE_PATH);
    source.onFrame = [&](const std::vector<Contact>& contacts, double timestamp) {
        std::lock_guard guard(lock);
        for (const EdgeOutput& o : engine.process(contacts, EdgeContext(timestamp, true, false)))
            played.outputs.push_back(o);
    };
    const bool started = source.start();
    unsetenv("SORRELWICK_REPLAY_KEYS"); // read by start; other tests replay without typing
    if (!started) return played;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (source.isRunning() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    played.ended = !source.isRunning();
    played.palms = source.palmContacts();
    source.stop();
    played.palmsAfterStop = source.palmContacts();
    std::lock_guard guard(lock);
    return played;
}

double slid(const std::vector<EdgeOutput>& outputs) {
    double total = 0;
    for (const EdgeOutput& o : outputs)
        if (const auto* s = o.as<EdgeOutput::Slide>()) total += s->amount;
    return total;
}

bool has(const std::vector<EdgeOutput>& outputs, const EdgeOutput& wanted) {
    for (const EdgeOutput& o : outputs)
        if (o == wanted) return true;
    return false;
}

struct Case {
    const char* name;
    const char* pad;
    const char* keys;
    bool gesture; // the recogniser sees a gesture start
    std::int64_t palms;
    friend void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }
};

class LeftOutContacts : public testing::TestWithParam<Case> {};

TEST_P(LeftOutContacts, StartNoGesture) {
    const Case& c = GetParam();
    const Played played = play(c.pad, c.keys);
    ASSERT_TRUE(played.ended) << "the recording did not finish in time";
    EXPECT_EQ(played.palms, c.palms);
    EXPECT_EQ(played.palmsAfterStop, c.palms) << "the count outlives the stop, for the probe";
    if (c.gesture) {
        EXPECT_TRUE(has(played.outputs, EdgeOutput::freezeCursor(true))) << describe(played.outputs);
    } else {
        EXPECT_TRUE(played.outputs.empty()) << describe(played.outputs);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Replays, LeftOutContacts,
    testing::Values(
        // A palm at the side edge drifting 3 mm while keys go down.
        Case{"PalmAtTheSideWhileTyping", "side-drift.txt", "typing.txt", false, 1},
        // The same stroke with no typing is a finger's: it slides.
        Case{"SameStrokeWithoutTyping", "side-drift.txt", nullptr, true, 0},
        // A resting thumb, 17.5 mm long, jittering 2.2 mm on the bottom edge; and the
        // same by a finger, which starts a bottom swipe.
        Case{"ThumbOnTheBottomEdge", "thumb-bottom-jitter.txt", nullptr, false, 1},
        Case{"FingerOnTheBottomEdge", "finger-bottom-jitter.txt", nullptr, true, 0},
        Case{"PressingPalmAtTheSide", "pressure-palm-side.txt", nullptr, false, 1},
        // Palms and thumbs that press and measure like fingers, told apart by
        // what they do: resting, then creeping; spreading at the border; a
        // second contact beside a resting one; a thumb's jitter; a key pressed
        // just after the palm landed (and the same creep without it slides).
        Case{"PalmRestingThenCreeping", "palm-side-rest-creep.txt", nullptr, false, 1},
        Case{"PalmSpreadingAtTheBorder", "palm-border-spread.txt", nullptr, false, 1},
        Case{"PalmTouchingTwice", "palm-two-contacts-side.txt", nullptr, false, 2},
        Case{"ThumbJitteringWithAClick", "thumb-bottom-jitter-click.txt", nullptr, false, 1},
        Case{"PalmJustBeforeTyping", "palm-before-typing.txt", "typing-after-palm.txt", false, 1},
        Case{"TheSameWithoutTyping", "palm-before-typing.txt", nullptr, true, 0},
        // Real pads: a palm pinned to the left rim (after three taps) and a thumb lying on the
        // bottom rim (while another finger clicks); a palm pinned to the right rim of another pad;
        // a finger creeping on the bottom band of a semi-multitouch pad before it clicks.
        Case{"PalmOnTheLeftRimAfterTaps", "palm-after-taps-left-rim.txt", nullptr, false, 1},
        Case{"ThumbLyingOnTheBottomRim", "thumb-resting-bottom-rim-clicks.txt", nullptr, false, 1},
        Case{"PalmOnTheRightRim", "palm-on-the-right-rim.txt", nullptr, false, 1},
        Case{"ThumbRockingOnTheBottomBand", "thumb-rocking-on-the-bottom-band.txt", nullptr, false, 1},
        Case{"FingerCreepingOnTheBottomBand", "finger-creeping-on-the-bottom-band-semi-mt.txt", nullptr,
             false, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PalmReplay, WithoutTypingTheSideStrokeSlidesAsBefore) {
    const Played alone = play("side-drift.txt", nullptr);
    ASSERT_TRUE(alone.ended);
    ASSERT_GE(alone.outputs.size(), 5u) << describe(alone.outputs);
    EXPECT_EQ(alone.outputs[0], EdgeOutput::slideBegan(SlideEdge::right));
    EXPECT_EQ(alone.outputs[1], EdgeOutput::freezeCursor(true));
    EXPECT_EQ(alone.outputs[alone.outputs.size() - 2], EdgeOutput::slideEnded(SlideEdge::right));
    EXPECT_EQ(alone.outputs.back(), EdgeOutput::freezeCursor(false));
    // Up 96 of 2000 from where the slide began (0.025 in), with the slide gain of 5/3.
    EXPECT_GT(slid(alone.outputs), 0.02);

    // Shift held alone, and typing that stopped 0.6 s before the touch, change nothing.
    for (const char* keys : {"shift-held.txt", "typing-long-ago.txt"}) {
        SCOPED_TRACE(keys);
        const Played with = play("side-drift.txt", keys);
        ASSERT_TRUE(with.ended);
        EXPECT_EQ(with.outputs, alone.outputs) << describe(with.outputs);
        EXPECT_EQ(with.palms, 0);
    }
}

TEST(PalmReplay, APalmLabelledMidSlideEndsTheSlideThere) {
    const Played played = play("palm-flagged-mid-slide.txt", nullptr);
    ASSERT_TRUE(played.ended);
    const std::vector<EdgeOutput>& outputs = played.outputs;
    ASSERT_GE(outputs.size(), 5u) << describe(outputs);
    EXPECT_EQ(outputs[0], EdgeOutput::slideBegan(SlideEdge::right));
    EXPECT_EQ(outputs[1], EdgeOutput::freezeCursor(true));
    // The slide ends once, and the pointer is let go, with the contact still on the pad.
    EXPECT_EQ(outputs[outputs.size() - 2], EdgeOutput::slideEnded(SlideEdge::right)) << describe(outputs);
    EXPECT_EQ(outputs.back(), EdgeOutput::freezeCursor(false));
    // 10 mm of the 18 mm stroke were a finger's: 400 of 2400 units; the slide started past 0.025 of them.
    const double fingerPart = 400.0 / 2400.0 * 5.0 / 3.0;
    EXPECT_LE(slid(outputs), fingerPart + 1e-3) << describe(outputs);
    EXPECT_GT(slid(outputs), fingerPart - 0.025 * 5.0 / 3.0 - 0.03) << describe(outputs);
    EXPECT_EQ(played.palms, 1);
}

} // namespace
