// SPDX-License-Identifier: GPL-3.0-or-later
#include "menu/CheatSheet.h"

#include "actions/ZonePalette.h"
#include "model/GestureMap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace sorrelwick;

namespace {

// Collects only the id of each line, so a test can check which lines appear and in what order
// without spelling out every field.
std::vector<std::string> ids(const std::vector<CheatSheet::Line>& lines) {
    std::vector<std::string> out;
    for (const auto& l : lines)
        out.push_back(l.id);
    return out;
}

// Builds a map in which no gesture does anything: all three slide edges off, the four single
// actions reset to a default action, and both corner tables emptied.
GestureMap nothingSet() {
    GestureMap m;
    m.right = m.left = m.top = SlideTarget::off;
    m.swipeLeft = m.swipeRight = m.bottomDoubleTap = m.threeFingerTap = GestureAction();
    m.doubleTap.clear();
    m.tripleTap.clear();
    return m;
}

} // namespace

TEST(CheatSheet, DefaultMapGivesNineLinesInOrderWithTheHint) {
    const GestureMap map;
    const auto lines = CheatSheet::lines(map);
    using L = CheatSheet::Line;
    // Slide edges come first (right, left, top), then the bottom swipes and double tap, then
    // corners, with each corner's double tap before its triple tap. Corners with no default
    // action, such as bottom-left, give no line.
    const std::vector<L> expected = {
        {"s-right", "Right edge", "slide \u2195", "Volume", "speaker.wave.2.fill", ZonePalette::volume},
        {"s-left", "Left edge", "slide \u2195", "Brightness", "sun.max.fill", ZonePalette::brightness},
        {"s-top", "Top edge", "slide \u2194", "Keyboard light", "light.max", ZonePalette::keyboard},
        {"b-l", "Bottom edge", "swipe \u2190", "Previous track", "backward.fill", ZonePalette::media},
        {"b-r", "Bottom edge", "swipe \u2192", "Next track", "forward.fill", ZonePalette::media},
        {"b-2", "Bottom edge", "2\u00D7 tap", "Play / pause", "playpause.fill", ZonePalette::media},
        {"c2-topLeft", "Top-left corner", "2\u00D7 tap", map.corner(Corner::topLeft, false).summary(),
         "light.max", ZonePalette::corner},
        {"c2-topRight", "Top-right corner", "2\u00D7 tap", "Mute", "speaker.slash.fill", ZonePalette::corner},
        {"c3-topRight", "Top-right corner", "3\u00D7 tap", "Screenshot area", "crop", ZonePalette::corner},
    };
    EXPECT_EQ(lines, expected);
    // The hint shows here because the default slide edges drive volume, brightness and keyboard
    // light, all of them levels.
    EXPECT_TRUE(CheatSheet::showsHint(map));
}

TEST(CheatSheet, EveryZoneSetGivesNineteenUniqueLinesInTableOrder) {
    GestureMap map;
    map.threeFingerTap = GestureAction(ActionKind::middleClick);
    // Both taps on all four corners, a three-finger tap and all four swipe-ins, together with the
    // six default slide and bottom lines, give 6 + 8 + 1 + 4 = 19 lines.
    for (Corner c : Corner::allCases()) {
        map.setCorner(GestureAction(ActionKind::mute), c, false);
        map.setCorner(GestureAction(ActionKind::lockScreen), c, true);
    }
    for (PadEdge e : PadEdge::allCases())
        map.setSwipeIn(GestureAction(ActionKind::showDesktop), e);
    const auto lines = CheatSheet::lines(map);
    EXPECT_EQ(ids(lines),
              (std::vector<std::string>{"s-right", "s-left", "s-top", "b-l", "b-r", "b-2", "c2-topLeft",
                                        "c3-topLeft", "c2-topRight", "c3-topRight", "c2-bottomLeft",
                                        "c3-bottomLeft", "c2-bottomRight", "c3-bottomRight", "3f", "in-left",
                                        "in-right", "in-top", "in-bottom"}));
    // Index 14 is the three-finger tap. It sits after the last corner at index 13 and before the
    // swipe-ins at 15 to 18.
    EXPECT_EQ(lines[14].place, "Anywhere");
    EXPECT_EQ(lines[14].how, "three-finger tap");
    EXPECT_EQ(lines[14].color, ZonePalette::fingers);
    EXPECT_EQ(lines[13].place, "Bottom-right corner");
    EXPECT_EQ(lines[15].place, "From left edge");
    EXPECT_EQ(lines[18].place, "From bottom edge");
    EXPECT_EQ(lines[18].how, "flick in");
    EXPECT_EQ(lines[18].symbol, "menubar.dock.rectangle");
    EXPECT_EQ(lines[18].color, ZonePalette::swipeIn);
}

TEST(CheatSheet, SkipsWhatDoesNothing) {
    // A map where every field is off or empty gives no lines and no hint.
    EXPECT_TRUE(CheatSheet::lines(nothingSet()).empty());
    EXPECT_FALSE(CheatSheet::showsHint(nothingSet()));

    GestureMap tripleOnly = nothingSet();
    tripleOnly.setCorner(GestureAction(), Corner::bottomLeft, false); // an entry of kind none
    tripleOnly.setCorner(GestureAction(ActionKind::screenshotFull), Corner::bottomLeft, true);
    // Only the triple tap has a real action, so the double-tap entry of kind none must give no
    // line even though its key is present.
    const auto lines = CheatSheet::lines(tripleOnly);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].id, "c3-bottomLeft");
    EXPECT_EQ(lines[0].how, "3\u00D7 tap");
}

TEST(CheatSheet, HintOnlyWhenASlideEdgeDrivesALevel) {
    struct Case {
        SlideTarget right, left, top;
        bool hint;
    };
    // browserTabs, zoom, undoRedo and spaces are steppers rather than levels. A case shows the
    // hint when at least one edge drives a level, as the last row does through its left edge.
    const Case cases[] = {
        {SlideTarget::off, SlideTarget::off, SlideTarget::off, false},
        {SlideTarget::browserTabs, SlideTarget::zoom, SlideTarget::off, false},
        {SlideTarget::off, SlideTarget::off, SlideTarget::keyboardLight, true},
        {SlideTarget::undoRedo, SlideTarget::brightness, SlideTarget::spaces, true},
    };
    for (const Case& c : cases) {
        GestureMap map;
        map.right = c.right;
        map.left = c.left;
        map.top = c.top;
        // Streaming the three raw values labels the failing case, since the loop gives no other
        // name.
        EXPECT_EQ(CheatSheet::showsHint(map), c.hint)
            << c.right.rawValue() << c.left.rawValue() << c.top.rawValue();
    }
    // A stepper edge still gets a line, but it is coloured with the step colour rather than a
    // level colour.
    GestureMap stepper;
    stepper.right = SlideTarget::browserTabs;
    const auto line = CheatSheet::lines(stepper).front();
    EXPECT_EQ(line.action, "Switch tabs");
    EXPECT_EQ(line.color, ZonePalette::step);
}
