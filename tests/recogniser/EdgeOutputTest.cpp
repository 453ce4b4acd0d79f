// SPDX-License-Identifier: GPL-3.0-or-later
#include "recogniser/EdgeOutput.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

using namespace sorrelwick;
using O = EdgeOutput;

// Each output must print the same text through description() and operator<<; amounts print with
// six significant digits, so 0.025 × 5/3 = 0.0416666… shows as 0.0416667.
TEST(EdgeOutput, DescribesEveryCaseWithItsPayload) {
    struct Case {
        EdgeOutput output;
        std::string text;
    };
    const Case cases[] = {
        {O::slideBegan(SlideEdge::left), "slideBegan(left)"},
        {O::slide(SlideEdge::right, 0.025 * (5.0 / 3.0)), "slide(right, 0.0416667)"},
        {O::slide(SlideEdge::top, -0.5), "slide(top, -0.5)"},
        {O::slideEnded(SlideEdge::top), "slideEnded(top)"},
        {O::cornerDoubleTap(Corner::topRight), "cornerDoubleTap(topRight)"},
        {O::cornerDoubleTapPending(Corner::bottomLeft), "cornerDoubleTapPending(bottomLeft)"},
        {O::cornerTripleTap(Corner::topLeft), "cornerTripleTap(topLeft)"},
        {O::swipe(true), "swipe(right: true)"},
        {O::swipe(false), "swipe(right: false)"},
        {O::edgeSwipeIn(PadEdge::bottom), "edgeSwipeIn(bottom)"},
        {O::freezeCursor(true), "freezeCursor(true)"},
        {O::freezeCursor(false), "freezeCursor(false)"},
        {O::bottomDoubleTap(), "bottomDoubleTap"},
        {O::threeFingerTap(), "threeFingerTap"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.output.description(), c.text);
        std::ostringstream printed;
        printed << c.output;
        EXPECT_EQ(printed.str(), c.text);
    }
    // describe brackets the list and joins its entries with a comma and a space, giving [] for an
    // empty list.
    EXPECT_EQ(describe({}), "[]");
    EXPECT_EQ(describe({O::slideBegan(SlideEdge::right), O::freezeCursor(true)}),
              "[slideBegan(right), freezeCursor(true)]");
}

TEST(EdgeOutput, ComparesCaseAndPayloadExactly) {
    struct Case {
        EdgeOutput a;
        EdgeOutput b;
        bool equal;
    };
    const double amount = 0.1;
    // Amounts are compared with ==, with no tolerance: the next representable double is unequal,
    // while 0.0 and -0.0 compare equal under IEEE rules.
    const Case cases[] = {
        {O::slide(SlideEdge::right, amount), O::slide(SlideEdge::right, amount), true},
        {O::slide(SlideEdge::right, amount), O::slide(SlideEdge::right, std::nextafter(amount, 1.0)), false},
        {O::slide(SlideEdge::right, amount), O::slide(SlideEdge::left, amount), false},
        {O::slide(SlideEdge::right, 0.0), O::slide(SlideEdge::right, -0.0), true},
        {O::slideBegan(SlideEdge::right), O::slideEnded(SlideEdge::right), false},
        {O::cornerDoubleTap(Corner::topRight), O::cornerDoubleTapPending(Corner::topRight), false},
        {O::cornerTripleTap(Corner::topRight), O::cornerTripleTap(Corner::topLeft), false},
        {O::swipe(true), O::swipe(true), true},
        {O::swipe(true), O::swipe(false), false},
        {O::freezeCursor(true), O::freezeCursor(false), false},
        {O::edgeSwipeIn(PadEdge::left), O::edgeSwipeIn(PadEdge::left), true},
        {O::bottomDoubleTap(), O::bottomDoubleTap(), true},
        {O::bottomDoubleTap(), O::threeFingerTap(), false},
    };
    // Both orders are checked, so equality must hold symmetrically for every pair.
    for (const Case& c : cases) {
        EXPECT_EQ(c.a == c.b, c.equal) << c.a << " vs " << c.b;
        EXPECT_EQ(c.b == c.a, c.equal) << c.b << " vs " << c.a;
    }
}

TEST(EdgeOutput, ExposesItsPayload) {
    const EdgeOutput slide = O::slide(SlideEdge::top, 0.25);
    // as<T>() returns a pointer to the payload when the output holds case T and nullptr otherwise;
    // is<T>() gives the same test as a bool.
    ASSERT_NE(slide.as<O::Slide>(), nullptr);
    EXPECT_EQ(slide.as<O::Slide>()->edge, SlideEdge::top);
    EXPECT_EQ(slide.as<O::Slide>()->amount, 0.25);
    EXPECT_EQ(slide.as<O::SlideBegan>(), nullptr);
    EXPECT_TRUE(O::freezeCursor(false).is<O::FreezeCursor>());
    EXPECT_FALSE(O::freezeCursor(false).as<O::FreezeCursor>()->freeze);
}
