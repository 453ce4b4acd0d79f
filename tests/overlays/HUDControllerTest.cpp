// SPDX-License-Identifier: GPL-3.0-or-later
#include "overlays/HUDController.h"

#include "core/VirtualScheduler.h"
#include "overlays/HUDSurface.h"
#include "platform/fake/FakeScreens.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace sorrelwick;

namespace {

/// Every call as a line: "frame 100,48 240x64", "front", "fade 1 0.12", "out".
struct RecordingSurface final : HUDSurface {
    // Coordinates go through int, so a y of 352.5 is logged as 352.
    void setFrame(const Rect& f) override {
        log.push_back("frame " + std::to_string(int(f.minX())) + "," + std::to_string(int(f.minY())) + " " +
                      std::to_string(int(f.width())) + "x" + std::to_string(int(f.height())));
    }
    void orderFront() override { log.push_back("front"); }
    void orderOut() override { log.push_back("out"); }
    void fadeTo(double alpha, double seconds) override {
        char text[48];
        std::snprintf(text, sizeof text, "fade %g %g", alpha, seconds);
        log.push_back(text);
    }
    std::vector<std::string> take() { return std::exchange(log, {}); }
    std::vector<std::string> log;
};

// The HUD takes the surface, screens and scheduler in its constructor, and they are declared above
// it, so they are built first.
struct HUDRig {
    VirtualScheduler scheduler{10};
    // 1440 x 900 with a 70-point dock below and a 25-point menu bar above.
    FakeScreens screens = FakeScreens::single(Rect(0, 0, 1440, 900), 70, 25);
    RecordingSurface surface;
    HUDController hud{surface, screens, scheduler};
};

// Volume at level 0.5. Its last flag is true, where the brightness case below passes false, and
// the cases place volume on the right and brightness on the left.
const HUDKind volume = HUDKind::level(EdgeControl::volume, 0.5f, false, false, true);
const HUDKind card = HUDKind::media("playpause.fill", "Play / Pause", "");

// Cards are centred in x, 48 above the visible bottom: 720 - 120 = 600 and 70 + 48 = 118. The
// subtitle card is 340 wide, giving 720 - 170 = 550. The keyboard bar's top is 875 - 24 = 851,
// giving 851 - 56 = 795. Meters are centred in y at 472.5 - 120 = 352.5, and sit 28 from a side:
// 1440 - 28 - 64 = 1348.
TEST(HUDController, FramesOfTheThreeLayoutsInTheVisibleFrame) {
    struct Case {
        const char* name;
        HUDKind kind;
        Rect frame;
    };
    // Visible frame: x 0...1440, y 70...875 (mid 720, 472.5).
    const Case cases[] = {
        {"one-line card", card, Rect(600, 118, 240, 64)},
        {"card with subtitle", HUDKind::media("crop", "Screenshot", "to clipboard"), Rect(550, 118, 340, 64)},
        {"keyboard bar", HUDKind::level(EdgeControl::keyboard, 0.5f, false, false, true),
         Rect(590, 795, 260, 56)},
        {"meter on the right", volume, Rect(1348, 352.5, 64, 240)},
        {"meter on the left", HUDKind::level(EdgeControl::brightness, 0.5f, false, false, false),
         Rect(28, 352.5, 64, 240)},
    };
    for (const Case& c : cases) {
        HUDRig rig;
        rig.hud.show(c.kind);
        EXPECT_EQ(rig.hud.panelFrame(), c.frame) << c.name;
        EXPECT_EQ(rig.hud.model().kind(), c.kind) << c.name;
    }
}

// The first show sets the frame, orders front and fades in over 0.12 s. Another show with the same
// frame logs nothing. A card needs a new frame, so only "frame" is logged.
TEST(HUDController, ShowFadesInOnceAndMovesThePanelOnlyWhenTheFrameChanges) {
    HUDRig rig;
    rig.hud.show(volume);
    EXPECT_EQ(rig.surface.take(),
              (std::vector<std::string>{"frame 1348,352 64x240", "front", "fade 1 0.12"}));
    rig.hud.show(HUDKind::level(EdgeControl::volume, 0.6f, false, false, true));
    EXPECT_TRUE(rig.surface.take().empty()) << "same frame, already shown: only the content changes";
    rig.hud.show(card);
    EXPECT_EQ(rig.surface.take(), std::vector<std::string>{"frame 600,118 240x64"});
}

// Each show restarts the 1.2 s hide timer. The second show at 0.5 s pushes the hide to 1.7 s. The
// fade takes 0.3 s and then the panel goes out.
TEST(HUDController, HidesAfterTheLastShowOnly) {
    HUDRig rig;
    rig.hud.show(volume);
    rig.scheduler.advance(0.5);
    rig.hud.show(volume);
    rig.surface.take();
    rig.scheduler.advance(1.19);
    EXPECT_TRUE(rig.hud.isVisible()) << "1.2 s after the first show it is still up";
    rig.scheduler.advance(0.01);
    EXPECT_FALSE(rig.hud.isVisible());
    EXPECT_EQ(rig.surface.take(), std::vector<std::string>{"fade 0 0.3"});
    rig.scheduler.advance(0.3);
    EXPECT_EQ(rig.surface.take(), std::vector<std::string>{"out"});
}

// With a 0.7 s duration the fade-out starts at 0.7 s. A show 0.1 s into it orders front and fades
// in, with no new frame, and the old fade's end at 1.0 s leaves the panel alone.
TEST(HUDController, AShowDuringTheFadeKeepsThePanel) {
    HUDRig rig;
    rig.hud.show(volume, 0.7);
    rig.scheduler.advance(0.7 + 0.1); // 0.1 s into the fade-out
    rig.surface.take();
    rig.hud.show(volume);
    EXPECT_EQ(rig.surface.take(), (std::vector<std::string>{"front", "fade 1 0.12"}));
    rig.scheduler.advance(0.3);
    EXPECT_TRUE(rig.surface.take().empty()) << "the earlier fade's end does not order the panel out";
    EXPECT_TRUE(rig.hud.isVisible());
}

// Only the latest hide's fade may order the panel out. The fade started at 0 would end at 0.3 s
// and does nothing; the fade started at 0.2 s ends at 0.5 s and orders it out.
TEST(HUDController, HideShowHideQuicklyLetsTheLastFadeRunItsFullLength) {
    HUDRig rig;
    rig.hud.show(volume);
    rig.hud.hide(); // at 0: its fade would end at 0.3
    rig.scheduler.advance(0.1);
    rig.hud.show(volume);
    rig.scheduler.advance(0.1);
    rig.hud.hide(); // at 0.2: this fade ends at 0.5
    rig.surface.take();
    rig.scheduler.advance(0.2);
    EXPECT_TRUE(rig.surface.take().empty()) << "the first fade's end at 0.3 leaves the panel alone";
    rig.scheduler.advance(0.15);
    EXPECT_EQ(rig.surface.take(), (std::vector<std::string>{"out"}));
    rig.scheduler.advance(5);
    EXPECT_TRUE(rig.surface.take().empty());
}

// A hide while hidden logs nothing. Two hides in a row and the cancelled timer still give a single
// fade and a single "out".
TEST(HUDController, HideWhenHiddenDoesNothingAndTwiceFadesOnce) {
    HUDRig rig;
    rig.hud.hide();
    EXPECT_TRUE(rig.surface.take().empty());
    rig.hud.show(card);
    rig.surface.take();
    rig.hud.hide();
    rig.hud.hide();
    rig.scheduler.advance(5);
    EXPECT_EQ(rig.surface.take(), (std::vector<std::string>{"fade 0 0.3", "out"}))
        << "neither the second hide nor the cancelled timer fades again";
}

// With the pointer on the second screen the card is centred there: 1440 + 960 - 120 = 2280, at y 0
// + 48. With the pointer off every screen the main screen is used. With no screens at all the
// frame is kept and nothing is logged.
TEST(HUDController, ThePanelGoesToTheScreenUnderThePointerElseTheMainElseStays) {
    HUDRig rig;
    const ScreenInfo second{Rect(1440, 0, 1920, 1080), Rect(1440, 0, 1920, 1080)};
    rig.screens.list.push_back(second);
    rig.screens.mouse = {2000, 500};
    rig.hud.show(card);
    EXPECT_EQ(rig.hud.panelFrame(), Rect(1440 + 960 - 120, 48, 240, 64));

    rig.screens.mouse = {-500, -500}; // off every screen: the main one
    rig.hud.show(card);
    EXPECT_EQ(rig.hud.panelFrame(), Rect(600, 118, 240, 64));

    rig.screens.list.clear();
    rig.screens.main.reset();
    rig.surface.take();
    rig.hud.show(volume);
    EXPECT_EQ(rig.hud.panelFrame(), Rect(600, 118, 240, 64)) << "no screen: the panel stays where it was";
    EXPECT_TRUE(rig.surface.take().empty());
}

// A pointer y of 900 belongs to the lower screen and 900.5 to the upper one. x = 1440 is past the
// right edge, so no screen matches.
TEST(HUDController, APointerOnTheSharedEdgeBelongsToTheScreenBelowTheTopEdge) {
    // The pointer's y runs 1...height: y = 900 is the top row of the primary screen, y = 0 is not on it.
    FakeScreens screens;
    const ScreenInfo lower{Rect(0, 0, 1440, 900), Rect(0, 0, 1440, 900)};
    const ScreenInfo upper{Rect(0, 900, 1440, 900), Rect(0, 900, 1440, 900)};
    screens.list = {lower, upper};
    screens.mouse = {10, 900};
    EXPECT_EQ(screenUnderPointer(screens), lower);
    screens.mouse = {10, 900.5};
    EXPECT_EQ(screenUnderPointer(screens), upper);
    screens.mouse = {1440, 10};
    EXPECT_EQ(screenUnderPointer(screens), std::nullopt) << "the right edge is outside";
}

} // namespace
