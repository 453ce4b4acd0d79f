// SPDX-License-Identifier: GPL-3.0-or-later
#include "recogniser/EdgeVocabulary.h"
#include "recogniser/EdgeConfig.h"

#include <gtest/gtest.h>

#include <unordered_set>

using namespace sorrelwick;

// Every case must round-trip through its raw text; Corner, ActiveArea and RequiredModifier use
// id(), the others rawValue().
TEST(EdgeVocabulary, RawValuesRoundTripAndUnknownTextGivesNoValue) {
    for (auto e : SlideEdge::allCases())
        EXPECT_EQ(SlideEdge::fromRaw(e.rawValue()), e);
    for (auto e : PadEdge::allCases())
        EXPECT_EQ(PadEdge::fromRaw(e.rawValue()), e);
    for (auto e : Corner::allCases())
        EXPECT_EQ(Corner::fromRaw(e.id()), e);
    for (auto e : EdgeControl::allCases())
        EXPECT_EQ(EdgeControl::fromRaw(e.rawValue()), e);
    for (auto e : ActiveArea::allCases())
        EXPECT_EQ(ActiveArea::fromRaw(e.id()), e);
    for (auto e : RequiredModifier::allCases())
        EXPECT_EQ(RequiredModifier::fromRaw(e.id()), e);
    // Parsing is exact: empty text, a different letter case and a trailing space all give no
    // value.
    for (const char* bad : {"", "Left", "topright", "bottom ", "keyboardLight"}) {
        EXPECT_FALSE(SlideEdge::fromRaw(bad)) << bad;
        EXPECT_FALSE(Corner::fromRaw(bad)) << bad;
        EXPECT_FALSE(ActiveArea::fromRaw(bad)) << bad;
        EXPECT_FALSE(RequiredModifier::fromRaw(bad)) << bad;
    }
    // The same text parses for one type and not the other, because bottom is a PadEdge but not a
    // SlideEdge.
    EXPECT_FALSE(SlideEdge::fromRaw("bottom"));
    EXPECT_EQ(PadEdge::fromRaw("bottom"), PadEdge::bottom);
}

TEST(EdgeVocabulary, LabelsPadEdgesAndTops) {
    EXPECT_EQ(Corner(Corner::bottomLeft).label(), "Bottom-left");
    EXPECT_EQ(ActiveArea(ActiveArea::threeQuarters).label(), "Bottom 3/4");
    EXPECT_EQ(RequiredModifier(RequiredModifier::fn).label(), "Fn");
    EXPECT_EQ(SlideEdge(SlideEdge::top).padEdge(), PadEdge::top);
    EXPECT_EQ(SlideEdge(SlideEdge::left).padEdge(), PadEdge::left);
    // quarter gives a top of 0.25 and whole gives 1.0.
    EXPECT_EQ(ActiveArea(ActiveArea::quarter).top(), 0.25f);
    EXPECT_EQ(ActiveArea(ActiveArea::whole).top(), 1.0f);
    // The duplicate insert collapses, so Corner hashes and compares by value.
    std::unordered_set<Corner> hashed{Corner::topLeft, Corner::topLeft, Corner::topRight};
    EXPECT_EQ(hashed.size(), 2u);
}

TEST(EdgeConfig, DefaultsAndDerivedSizes) {
    EdgeConfig c;
    EXPECT_TRUE(c.enabled);
    EXPECT_EQ(c.edgeWidth, 0.05f);
    EXPECT_EQ(c.slideEdges, EnumSet<SlideEdge>::all());
    EXPECT_EQ(c.activeCorners, EnumSet<Corner>{Corner::topRight});
    EXPECT_TRUE(c.swipeIn.empty());
    // At edgeWidth 0.05 both derived sizes are 0.08, while at 0.2 the corner width is 0.2 and the
    // bottom height 0.25, so neither is a fixed multiple of the edge width.
    EXPECT_FLOAT_EQ(c.cornerWidth(), 0.08f);
    EXPECT_FLOAT_EQ(c.bottomHeight(), 0.08f);
    // The designated initialiser sets only edgeWidth and every other field keeps its default, so
    // the inequality comes from that one field.
    EdgeConfig wide{.edgeWidth = 0.2f};
    EXPECT_FLOAT_EQ(wide.cornerWidth(), 0.2f);
    EXPECT_FLOAT_EQ(wide.bottomHeight(), 0.25f);
    EXPECT_NE(wide, c);
}
