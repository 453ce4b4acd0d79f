// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/EnumSet.h"
#include "core/Geometry.h"
#include "recogniser/EdgeVocabulary.h"

#include <gtest/gtest.h>

#include <vector>

using namespace sorrelwick;

// Flipping within a height of 1000 maps y = 20 with height 40 to 1000 - 20 - 40 = 940, and
// flipping again gives back 20. contains counts the top-left point (10, 20) as inside and x = 10 +
// 300 = 310 as outside.
TEST(Geometry, FlipIsItsOwnInverse) {
    Rect r(10, 20, 300, 40);
    Rect f = flippedY(r, 1000);
    EXPECT_EQ(f, Rect(10, 940, 300, 40));
    EXPECT_EQ(flippedY(f, 1000), r);
    EXPECT_TRUE(r.contains({10, 20}));
    EXPECT_FALSE(r.contains({310, 20}));
}

// The set is built as bottomRight, topLeft yet yields topLeft first, so iteration follows the
// enum's case order, not insertion order, and equality ignores how the set was built.
TEST(EnumSet, IteratesInCaseOrderAndComparesByValue) {
    EnumSet<Corner> s{Corner::bottomRight, Corner::topLeft};
    std::vector<Corner> seen(s.begin(), s.end());
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], Corner::topLeft);
    EXPECT_EQ(seen[1], Corner::bottomRight);
    EXPECT_EQ(s, (EnumSet<Corner>{Corner::topLeft, Corner::bottomRight}));
    s.erase(Corner::topLeft);
    EXPECT_FALSE(s.contains(Corner::topLeft));
    EXPECT_EQ(s.size(), 1);
    EXPECT_EQ(EnumSet<PadEdge>::all().size(), 4);
}
