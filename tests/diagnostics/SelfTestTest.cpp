// SPDX-License-Identifier: GPL-3.0-or-later
#include "diagnostics/SelfTest.h"
#include "Lines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

using namespace sorrelwick;

namespace {

// The recogniser checks in table order; the corner-click check prints once per pass.
std::vector<std::string> expectedNames() {
    // The check names in the order the recogniser checks print them; each printed line must be
    // "PASS " followed by the name.
    std::vector<std::string> names{
        "right edge slide up",
        "cursor frozen then released",
        "left edge slide down",
        "an edge set to nothing is ignored",
        "reverse flips slide direction",
        "sensitivity scales slides",
        "fine mode slows slides",
        "middle of the pad is ignored",
        "horizontal move off the edge is normal pointing",
        "active area limits where slides start",
        "active area still allows low starts",
        "wider edge catches x=0.92",
        "default 5% edge ignores x=0.92",
        "required modifier blocks when not held",
        "required modifier allows when held",
        "double-tap top-right corner fires",
        "slow taps don't mute",
        "triple-tap fires after a pending double",
        "double-tap waits when a triple exists",
        "a late third tap isn't a triple",
        "a fourth tap starts fresh",
        "bottom: triple tap is one double-tap",
        "top-left corner fires",
        "bottom corner action beats the media strip",
        "corners with no action do nothing",
        "unassigned bottom corner falls back to the bottom edge",
        "top edge slide right",
        "top edge slide left",
        "top edge can be turned off",
        "sliding down from the top-right corner is still the right edge",
        "bottom swipe right fires once",
        "bottom swipe left",
        "double-tap bottom",
        "bottom edge can be turned off",
        "bottom swipe off leaves swipes alone",
        "bottom double-tap works without swipes",
        "three-finger tap fires",
        "three-finger tap off by default",
        "three-finger drag isn't a tap",
        "four-finger tap isn't a three-finger tap",
        "three-finger long press isn't a tap",
        "quick flick in from the left fires",
        "quick flick in from the right fires",
        "quick flick down from the top fires",
        "quick flick up from the bottom fires",
        "swipe-in is off until set",
        "slow move from the edge stays normal pointing",
        "diagonal move isn't a swipe-in",
        "flick from the middle isn't a swipe-in",
        "left edge still slides with swipe-in on",
        "bottom swipe along still works with swipe-in on",
        "step slider counts whole steps both ways",
        "two fingers are left alone",
        "second finger ends a slide",
        "off switch disables everything",
        "tap-to-click after an edge tap is swallowed",
        "ordinary clicks pass through",
        "a physical click at the bottom isn't half a double-tap",
        "a click in an action corner is kept from apps",
        "triple physical click in a corner fires",
        "clicks in corners without actions pass through",
    };
    // This check prints its line three times in a row, so two more copies of its name are inserted
    // in front of the one in the list.
    const auto corner =
        std::find(names.begin(), names.end(), "a click in an action corner is kept from apps");
    names.insert(corner, 2, *corner);
    return names;
}

} // namespace

// With no further checks, run returns true and prints one line per check plus a closing summary.
TEST(SelfTest, EveryRecogniserCheckPassesInTableOrder) {
    std::ostringstream out;
    EXPECT_TRUE(SelfTest::run(out));
    const auto got = lines(out.str());
    const auto names = expectedNames();
    // The whole output is streamed on a size mismatch, because the per-line loop below would not
    // run in a useful way.
    ASSERT_EQ(got.size(), names.size() + 1) << out.str();
    for (std::size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(got[i], "PASS " + names[i]);
    EXPECT_EQ(got.back(), "All self-tests passed.");
}

// Further checks run after the built-in ones. The failure count in the summary counts failing
// lines: the two checks that fail print three FAIL lines, and the summary says 3.
TEST(SelfTest, FurtherChecksFollowInOrderAndFailuresAreCountedPerLine) {
    bool passingDetailAsked = false;
    const SelfTest::Check further[] = {
        [&](SelfTest::Report& r) {
            // This detail callback must never run, because details are built only for failing
            // checks.
            r.check("passes", true, [&] {
                passingDetailAsked = true;
                return std::string("never shown");
            });
        },
        [](SelfTest::Report& r) { r.check("fails quietly", false); },
        [](SelfTest::Report& r) {
            // One check that reports twice yields two separate lines, each with its own detail.
            for (int pass = 0; pass < 2; ++pass)
                r.check("fails with detail", false, [pass] { return "pass " + std::to_string(pass); });
        },
    };
    std::ostringstream out;
    // Any failing line makes run return false.
    EXPECT_FALSE(SelfTest::run(out, further));
    EXPECT_FALSE(passingDetailAsked) << "a detail is computed only for a failing check";

    const auto got = lines(out.str());
    // The three further checks print four lines, and the summary makes the fifth.
    const std::vector<std::string> tail(got.end() - 5, got.end());
    // A failure without a detail still gets the separator, so its line ends with the dash and one
    // space.
    EXPECT_EQ(tail, (std::vector<std::string>{
                        "PASS passes",
                        "FAIL fails quietly  \u2014 ",
                        "FAIL fails with detail  \u2014 pass 0",
                        "FAIL fails with detail  \u2014 pass 1",
                        "3 self-test(s) failed.",
                    }));
    // The line just before the tail is the last built-in check, so the further checks follow it
    // directly.
    EXPECT_EQ(got[got.size() - 6], "PASS clicks in corners without actions pass through");
}
