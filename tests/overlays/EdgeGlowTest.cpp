// SPDX-License-Identifier: GPL-3.0-or-later
#include "overlays/EdgeGlow.h"

#include "core/VirtualScheduler.h"
#include "platform/fake/FakeScreens.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace sorrelwick;

namespace {

// Test double for the glow window. It keeps the last scene passed to apply and counts the calls.
// Each window or animation call goes into log as one short word, so a test can compare the order
// of calls as a vector of strings.
struct RecordingGlowSurface final : GlowSurface {
    void apply(const GlowScene& scene) override {
        last = scene;
        ++applied;
    }
    void orderFront() override {
        log.push_back("front");
        visible = true;
    }
    void orderOut() override {
        log.push_back("out");
        visible = false;
    }
    void fadeTo(double opacity, double seconds) override {
        char text[48];
        // %g drops trailing zeros, so the expected strings read "fade 1 0.12" and "pulse 0.6"
        // rather than fixed-width decimals.
        std::snprintf(text, sizeof text, "fade %g %g", opacity, seconds);
        log.push_back(text);
    }
    void pulse(double seconds) override {
        char text[48];
        std::snprintf(text, sizeof text, "pulse %g", seconds);
        log.push_back(text);
    }
    void removeAllAnimations() override { log.push_back("stop"); }
    // Hands back everything logged since the previous take and leaves the log empty, so each check
    // sees only the calls made by the step just before it.
    std::vector<std::string> take() { return std::exchange(log, {}); }

    GlowScene last;
    int applied = 0;
    bool visible = false;
    std::vector<std::string> log;
};

// Gives each case a fresh glow on one 1440 x 900 screen. The glow takes the surface, screens and
// scheduler in its constructor, and they are declared above it, so they are built before it.
struct GlowRig {
    VirtualScheduler scheduler{10};
    FakeScreens screens = FakeScreens::single(Rect(0, 0, 1440, 900), 70, 25);
    RecordingGlowSurface surface;
    EdgeGlow glow{surface, screens, scheduler};
};

// off shares the step colour with every stepper target, while volume, brightness and keyboardLight
// each have their own colour.
TEST(EdgeGlow, PaletteColoursOfTheSlideTargets) {
    EXPECT_EQ(EdgeGlow::color(SlideTarget::volume), (Color{0.25, 0.55, 1.0, 1}));
    EXPECT_EQ(EdgeGlow::color(SlideTarget::brightness), (Color{1.0, 0.66, 0.15, 1}));
    EXPECT_EQ(EdgeGlow::color(SlideTarget::keyboardLight), (Color{0.35, 0.90, 0.82, 1}));
    EXPECT_EQ(EdgeGlow::color(SlideTarget::off), EdgeGlow::step);
    for (SlideTarget s : SlideTarget::steppers())
        EXPECT_EQ(EdgeGlow::color(s), (Color{0.30, 0.80, 0.45, 1})) << s.rawValue();
    EXPECT_EQ(EdgeGlow::media, (Color{0.62, 0.40, 0.98, 1}));
    EXPECT_EQ(EdgeGlow::corner, (Color{1.0, 0.36, 0.40, 1}));
    EXPECT_EQ(EdgeGlow::swipeIn, (Color{0.40, 0.75, 1.0, 1}));
    EXPECT_EQ(ZonePalette::fingers, (Color{0.95, 0.45, 0.75, 1}));
}

// Edge windows are 110 points deep and corner windows are 300 points square. y grows upward, so
// the top edge sits at 900 - 110 = 790 and the top corners at 900 - 300 = 600. Each content frame
// is the same size, placed at the window's origin.
TEST(EdgeGlow, WindowFramesOfEverySpotCoverTheFullScreen) {
    struct Case {
        EdgeGlow::Spot spot;
        Rect frame;
    };
    const Case cases[] = {
        {EdgeGlow::Spot::edge(PadEdge::left), Rect(0, 0, 110, 900)},
        {EdgeGlow::Spot::edge(PadEdge::right), Rect(1330, 0, 110, 900)},
        {EdgeGlow::Spot::edge(PadEdge::top), Rect(0, 790, 1440, 110)},
        {EdgeGlow::Spot::edge(PadEdge::bottom), Rect(0, 0, 1440, 110)},
        {EdgeGlow::Spot::corner(Corner::topLeft), Rect(0, 600, 300, 300)},
        {EdgeGlow::Spot::corner(Corner::topRight), Rect(1140, 600, 300, 300)},
        {EdgeGlow::Spot::corner(Corner::bottomLeft), Rect(0, 0, 300, 300)},
        {EdgeGlow::Spot::corner(Corner::bottomRight), Rect(1140, 0, 300, 300)},
    };
    for (const Case& c : cases) {
        GlowRig rig;
        rig.glow.pulse(c.spot, EdgeGlow::corner, std::nullopt);
        EXPECT_EQ(rig.surface.last.windowFrame, c.frame);
        EXPECT_EQ(rig.surface.last.contentFrame, Rect(0, 0, c.frame.width(), c.frame.height()));
        EXPECT_EQ(rig.glow.spot(), c.spot);
    }
}

// With the screen list and the main screen both emptied, the frame still matches a 1440 x 900
// screen at the origin: 1440 - 110 = 1330.
TEST(EdgeGlow, WithNoScreenTheGlowUsesADefaultScreenAtTheOrigin) {
    GlowRig rig;
    rig.screens.list.clear();
    rig.screens.main.reset();
    rig.glow.track(PadEdge::right, 0.5f, EdgeGlow::volume);
    EXPECT_EQ(rig.surface.last.windowFrame, Rect(1330, 0, 110, 900));
}

// Positions are clamped to 0...1, so -0.2 acts as 0 and 1.3 as 1. Along the edge the blob sits at
// position times length: 0.5 * 900 = 450 and 0.25 * 1440 = 360. Across the edge the blob sits on
// the screen side of the window (x 110 for right, y 110 for top). The line sits 2 points inward
// from there.
TEST(EdgeGlow, TrackClampsAndPlacesTheBlobAndLine) {
    struct Case {
        PadEdge edge;
        float position;
        Point blob;
        Point core;
    };
    const Case cases[] = {
        {PadEdge::right, -0.2f, {110, 0}, {108, 0}},   {PadEdge::right, 1.3f, {110, 900}, {108, 900}},
        {PadEdge::left, 0.5f, {0, 450}, {2, 450}},     {PadEdge::top, 0.25f, {360, 110}, {360, 108}},
        {PadEdge::bottom, 1.3f, {1440, 0}, {1440, 2}},
    };
    for (const Case& c : cases) {
        GlowRig rig;
        rig.glow.track(c.edge, c.position, EdgeGlow::volume);
        const GlowScene& s = rig.surface.last;
        const bool vertical = c.edge == PadEdge::left || c.edge == PadEdge::right;
        EXPECT_EQ(s.blob.position, c.blob) << c.edge.rawValue() << c.position;
        EXPECT_EQ(s.core.position, c.core) << c.edge.rawValue() << c.position;
        // The blob is 220 deep and 340 long, and the line is 4 thick and 272 long. The axes swap
        // between the vertical and horizontal edges.
        EXPECT_EQ(s.blob.bounds, vertical ? (Size{220, 340}) : (Size{340, 220}));
        EXPECT_EQ(s.core.bounds, vertical ? (Size{4, 272}) : (Size{272, 4}));
        EXPECT_FALSE(s.core.hidden);
        // The blob's gradient goes from 0.85 alpha at its centre, through 0.35 alpha at stop 0.35,
        // to transparent at the rim.
        EXPECT_EQ(s.blob.colors,
                  (std::vector<Color>{EdgeGlow::volume.withAlpha(0.85), EdgeGlow::volume.withAlpha(0.35),
                                      EdgeGlow::volume.withAlpha(0)}));
        EXPECT_EQ(s.blob.locations, (std::vector<double>{0, 0.35, 1}));
        EXPECT_EQ(rig.glow.scene().blob.opacity, 1);
    }
}

// Each channel moves 35 % of the way towards 1. Red: 0.25 + 0.75 * 0.35 = 0.5125. Blue is already
// 1 and stays 1.
TEST(EdgeGlow, TheLineIsTheColourBlendedTowardsWhite) {
    const Color h = EdgeGlow::highlight(EdgeGlow::volume);
    EXPECT_DOUBLE_EQ(h.red, 0.25 + 0.75 * 0.35);
    EXPECT_DOUBLE_EQ(h.green, 0.55 + 0.45 * 0.35);
    EXPECT_DOUBLE_EQ(h.blue, 1.0);
    EXPECT_DOUBLE_EQ(h.alpha, 1.0);
}

// The first track orders the window front and fades it in over 0.12 s. A second track on the same
// edge logs nothing and keeps the volume colour even though brightness was passed; only the y
// moves, to 0.4 * 900 = 360. Switching to another edge applies the new colour.
TEST(EdgeGlow, TrackOnTheSameEdgeOnlyMovesAndKeepsItsColour) {
    GlowRig rig;
    rig.glow.track(PadEdge::right, 0.2f, EdgeGlow::volume);
    EXPECT_EQ(rig.surface.take(), (std::vector<std::string>{"front", "fade 1 0.12"}));
    rig.glow.track(PadEdge::right, 0.4f, EdgeGlow::brightness);
    EXPECT_TRUE(rig.surface.take().empty()) << "at full opacity already";
    EXPECT_EQ(rig.surface.last.blob.colors.front(), EdgeGlow::volume.withAlpha(0.85));
    EXPECT_EQ(rig.surface.last.blob.position.x, 110);
    EXPECT_NEAR(rig.surface.last.blob.position.y, 360, 1e-3);
    rig.glow.track(PadEdge::left, 0.4f, EdgeGlow::brightness);
    EXPECT_EQ(rig.surface.last.blob.colors.front(), EdgeGlow::brightness.withAlpha(0.85))
        << "another edge: placed anew";
}

// end with nothing shown makes no call and schedules nothing. Otherwise it fades out over 0.35 s
// and hides at 0.4 s. A track 0.2 s in cancels that hide and only fades back in. Once hidden, the
// spot is cleared and the last call is "out".
TEST(EdgeGlow, EndFadesAndHidesAfterFourTenthsAndTrackCancelsIt) {
    GlowRig rig;
    rig.glow.end();
    EXPECT_TRUE(rig.surface.take().empty()) << "nothing shown: nothing to end";
    EXPECT_EQ(rig.scheduler.pendingCount(), 0u);

    rig.glow.track(PadEdge::right, 0.5f, EdgeGlow::volume);
    rig.surface.take();
    rig.glow.end();
    EXPECT_EQ(rig.surface.take(), std::vector<std::string>{"fade 0 0.35"});
    rig.scheduler.advance(0.2);
    rig.glow.track(PadEdge::right, 0.5f, EdgeGlow::volume);
    EXPECT_EQ(rig.surface.take(), std::vector<std::string>{"fade 1 0.12"})
        << "fades back in, not placed again";
    rig.scheduler.advance(5);
    EXPECT_TRUE(rig.glow.isWindowVisible());

    rig.glow.end();
    rig.scheduler.advance(0.39);
    EXPECT_TRUE(rig.glow.isWindowVisible());
    rig.scheduler.advance(0.01);
    EXPECT_FALSE(rig.glow.isWindowVisible());
    EXPECT_EQ(rig.glow.spot(), std::nullopt);
    EXPECT_EQ(rig.surface.log.back(), "out");
}

// The bottom pulse at 0.3 centres the blob at 0.3 * 1440 = 432 and logs a 0.6 s pulse. The window
// goes between 0.64 s and 0.65 s, which is 0.05 s after the pulse. With a 0.3 s pulse the same
// margin gives 0.35 s.
TEST(EdgeGlow, PulseFlashesAndGoesOutAfterItsDurationAndAMargin) {
    GlowRig rig;
    rig.glow.pulse(EdgeGlow::Spot::edge(PadEdge::bottom), EdgeGlow::media, 0.3f);
    EXPECT_EQ(rig.surface.take(), (std::vector<std::string>{"front", "pulse 0.6"}));
    EXPECT_NEAR(rig.surface.last.blob.position.x, 0.3 * 1440, 1e-3) << "30 % of the width from the left";
    EXPECT_EQ(rig.surface.last.blob.position.y, 0);
    EXPECT_EQ(rig.surface.last.blob.opacity, 0) << "the layers rest at 0 after the flash";
    rig.scheduler.advance(0.64);
    EXPECT_TRUE(rig.glow.isWindowVisible());
    rig.scheduler.advance(0.01);
    EXPECT_FALSE(rig.glow.isWindowVisible());

    rig.glow.pulse(EdgeGlow::Spot::corner(Corner::topRight), EdgeGlow::corner, std::nullopt, 0.3);
    rig.scheduler.advance(0.35);
    EXPECT_FALSE(rig.glow.isWindowVisible()) << "a short pulse goes at 0.35 s";
}

TEST(EdgeGlow, APulseWithoutPositionLightsTheWholeEdge) {
    struct Case {
        PadEdge edge;
        Size blob;
        Size core;
        Point at;
    };
    const Case cases[] = {
        {PadEdge::left, {220, 990}, {4, 810}, {0, 450}},
        {PadEdge::bottom, {1584, 220}, {1296, 4}, {720, 0}},
    };
    for (const Case& c : cases) {
        GlowRig rig;
        rig.glow.pulse(EdgeGlow::Spot::edge(c.edge), EdgeGlow::swipeIn, std::nullopt);
        EXPECT_DOUBLE_EQ(rig.surface.last.blob.bounds.height, c.blob.height);
        EXPECT_DOUBLE_EQ(rig.surface.last.blob.bounds.width, c.blob.width);
        EXPECT_DOUBLE_EQ(rig.surface.last.core.bounds.width, c.core.width);
        EXPECT_DOUBLE_EQ(rig.surface.last.core.bounds.height, c.core.height);
        EXPECT_EQ(rig.surface.last.blob.position, c.at);
    }
}

// The 600-point radial blob is centred on the window corner that touches the screen corner: (300,
// 300) for topRight and (0, 0) for bottomLeft. Only a quarter of it falls inside the 300-point
// window. The line is hidden for corners.
TEST(EdgeGlow, ACornerPulseShowsAQuarterOfTheRadialGlowWithoutTheLine) {
    GlowRig rig;
    rig.glow.pulse(EdgeGlow::Spot::corner(Corner::topRight), EdgeGlow::corner, std::nullopt);
    const GlowScene& s = rig.surface.last;
    EXPECT_EQ(s.windowFrame, Rect(1140, 600, 300, 300));
    EXPECT_EQ(s.blob.bounds, (Size{600, 600}));
    EXPECT_EQ(s.blob.position, (Point{300, 300}));
    EXPECT_TRUE(s.blob.radial);
    EXPECT_TRUE(s.core.hidden);

    rig.glow.pulse(EdgeGlow::Spot::corner(Corner::bottomLeft), EdgeGlow::corner, std::nullopt);
    EXPECT_EQ(rig.surface.last.blob.position, (Point{0, 0}));
    rig.glow.track(PadEdge::top, 0.5f, EdgeGlow::keyboard);
    EXPECT_FALSE(rig.surface.last.core.hidden) << "an edge shows the line again";
}

// hideNow logs "stop" before "out", clears the spot and the pending hide. Five seconds later
// nothing more has been logged.
TEST(EdgeGlow, HideNowStopsEverythingAtOnce) {
    GlowRig rig;
    rig.glow.pulse(EdgeGlow::Spot::edge(PadEdge::right), EdgeGlow::swipeIn, std::nullopt);
    rig.surface.take();
    rig.glow.hideNow();
    EXPECT_EQ(rig.surface.take(), (std::vector<std::string>{"stop", "out"}));
    EXPECT_EQ(rig.glow.spot(), std::nullopt);
    EXPECT_FALSE(rig.glow.hidePending());
    rig.scheduler.advance(5);
    EXPECT_TRUE(rig.surface.take().empty()) << "the cancelled hide never runs";
}

// The pointer at (2000, 500) lies on the second screen. The top-edge window uses that screen's
// full frame: 100 + 1080 - 110 = 1070, not the 1000-high visible frame.
TEST(EdgeGlow, TheGlowGoesToTheScreenUnderThePointer) {
    GlowRig rig;
    rig.screens.list.push_back({Rect(1440, 100, 1920, 1080), Rect(1440, 100, 1920, 1000)});
    rig.screens.mouse = {2000, 500};
    rig.glow.track(PadEdge::top, 0.5f, EdgeGlow::keyboard);
    EXPECT_EQ(rig.surface.last.windowFrame, Rect(1440, 1070, 1920, 110))
        << "its full frame, menu bar included";
}

} // namespace
