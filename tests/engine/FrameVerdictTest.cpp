// SPDX-License-Identifier: GPL-3.0-or-later
// What the orchestrator tells a withholding touch source about each frame it has just recognised.

#include "ControllerRig.h"

#include <gtest/gtest.h>

using namespace sorrelwick;
using namespace sorrelwick::testing;

namespace {

// Each case gets a fresh rig with its freeze setting. The frames are fed 0.05 s apart, except that
// the last one uses lastGap. The verdict is read after every frame, so the seen list matches the
// frame list one for one.
TEST(FrameVerdicts, FollowTheRecogniserAndTheFreezeSetting) {
    struct Case {
        const char* name;
        bool freeze;
        std::vector<std::vector<Contact>> frames;
        std::vector<FrameVerdict> verdicts;
        // The fifth case sets this to 0.5 s. The lift then comes too late to count as a tap, so
        // the last verdict is pass rather than tapped.
        double lastGap = 0.05; // before the last frame
    };
    using V = FrameVerdict;
    // An empty frame means every finger has left the pad, which ends each case's stroke.
    const std::vector<Contact> none;
    const Case cases[] = {
        {"corner tap: held, then a counted tap",
         true,
         {{Contact(1, 4, 0.97f, 0.95f)}, {Contact(1, 4, 0.97f, 0.95f)}, none},
         {V::hold, V::hold, V::tapped}},
        {"pointing in the middle passes from its first frame",
         true,
         {{Contact(1, 4, 0.5f, 0.5f)}, {Contact(1, 4, 0.52f, 0.5f)}, none},
         {V::pass, V::pass, V::pass}},
        {"right-edge slide, pointer to stay still",
         true,
         {{Contact(1, 4, 0.98f, 0.3f)}, {Contact(1, 4, 0.98f, 0.34f)}, {Contact(1, 4, 0.98f, 0.38f)}, none},
         {V::hold, V::gestureFrozen, V::gestureFrozen, V::pass}},
        {"right-edge slide, pointer following",
         false,
         {{Contact(1, 4, 0.98f, 0.3f)}, {Contact(1, 4, 0.98f, 0.34f)}, none},
         {V::hold, V::gesture, V::pass}},
        {"a long rest in the corner is no tap",
         true,
         {{Contact(1, 4, 0.97f, 0.95f)}, {Contact(1, 4, 0.97f, 0.95f)}, none},
         {V::hold, V::hold, V::pass},
         0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ControllerRig rig;
        rig.prefs.setFreezeCursor(c.freeze);
        rig.controller.start();
        std::vector<FrameVerdict> seen;
        for (std::size_t i = 0; i < c.frames.size(); ++i) {
            // Only the final frame uses lastGap. For a three-frame case the gaps are 0.05, 0.05,
            // then lastGap.
            rig.frame(c.frames[i], i + 1 == c.frames.size() ? c.lastGap : 0.05);
            seen.push_back(rig.controller.frameVerdict());
        }
        EXPECT_EQ(seen, c.verdicts);
        // The touch source is stopped before the rig goes out of scope, so the next case starts
        // with none running.
        rig.touch.stop();
    }
}

// The slide is already frozen when the setting flips. The test runs the scheduler's pending work
// before the third frame, and expects that frame's motion to pass as a plain gesture and the
// cursor to be unfrozen.
TEST(FrameVerdicts, TurningTheFreezeSettingOffMidSlideLetsItsMotionThrough) {
    ControllerRig rig;
    rig.prefs.setFreezeCursor(true);
    rig.controller.start();
    rig.frame({Contact(1, 4, 0.98f, 0.3f)});
    rig.frame({Contact(1, 4, 0.98f, 0.34f)});
    ASSERT_EQ(rig.controller.frameVerdict(), FrameVerdict::gestureFrozen);
    rig.prefs.setFreezeCursor(false);
    rig.scheduler.runPending();
    rig.frame({Contact(1, 4, 0.98f, 0.38f)});
    EXPECT_EQ(rig.controller.frameVerdict(), FrameVerdict::gesture);
    EXPECT_FALSE(rig.controller.cursorFrozen());
    rig.touch.stop();
}

// With the master switch off, even a corner tap and a right-edge slide, which would otherwise be
// held, must pass on every frame.
TEST(FrameVerdicts, MasterSwitchOffPassesEveryFrame) {
    ControllerRig rig;
    rig.prefs.setEnabled(false);
    rig.controller.start();
    for (const auto& frame : std::vector<std::vector<Contact>>{{Contact(1, 4, 0.97f, 0.95f)},
                                                               {Contact(1, 4, 0.98f, 0.6f)},
                                                               {},
                                                               {Contact(1, 4, 0.97f, 0.95f)},
                                                               {}}) {
        rig.frame(frame, 0.05);
        EXPECT_EQ(rig.controller.frameVerdict(), FrameVerdict::pass);
    }
    rig.touch.stop();
}

} // namespace
