// SPDX-License-Identifier: GPL-3.0-or-later
#include "actions/DisplayBrightness.h"
#include "actions/KeyboardBacklight.h"
#include "actions/Microphone.h"
#include "actions/Permissions.h"
#include "actions/SystemVolume.h"
#include "core/VirtualScheduler.h"
#include "platform/fake/FakeAccessibilityTrust.h"
#include "platform/fake/FakeDisplayHardware.h"
#include "platform/fake/FakeHelpPageOpener.h"
#include "platform/fake/FakeKeyboardLightClient.h"

#include <gtest/gtest.h>

#include <limits>

namespace sorrelwick {
namespace {

using Display = FakeDisplayHardware::Display;

// Only the first sixteen entries of the display list count. lastCapacity shows that each lookup
// asks for a capacity of 16, so a built-in display in seventeenth place is not found, and a failed
// list answers nothing; among the listed displays the first built-in one wins, as 9 over 11 in the
// first case.
TEST(DisplayBrightness, BuiltInDisplayIsTheFirstBuiltInAmongTheFirstSixteen) {
    struct Case {
        const char* name;
        std::vector<Display> displays;
        bool listFails;
        std::optional<DisplayId> expected;
    };
    // Ids 1 to 17, with only the last one built in.
    std::vector<Display> seventeen;
    for (DisplayId id = 1; id <= 17; ++id)
        seventeen.push_back({id, id == 17});
    const Case cases[] = {
        {"external then built-in", {{5, false}, {9, true}, {11, true}}, false, 9},
        {"only external", {{5, false}}, false, std::nullopt},
        {"no displays", {}, false, std::nullopt},
        {"list fails", {{9, true}}, true, std::nullopt},
        {"built-in seventeenth", seventeen, false, std::nullopt},
    };
    for (const auto& c : cases) {
        FakeDisplayHardware hw;
        hw.displays = c.displays;
        hw.listFails = c.listFails;
        EXPECT_EQ(DisplayBrightness(hw).builtInDisplay(), c.expected) << c.name;
        EXPECT_EQ(hw.lastCapacity, 16u) << c.name;
    }
}

// Each Display entry here is an id, a built-in flag, a brightness and a read status; a reading is
// returned only when the getter exists, the display is built in and the status is 0.
TEST(DisplayBrightness, BrightnessNeedsTheGetterABuiltInDisplayAndASuccessfulRead) {
    struct Case {
        const char* name;
        bool hasGetter;
        bool builtin;
        int status;
        std::optional<float> expected;
    };
    const Case cases[] = {
        {"reads", true, true, 0, 0.3f},
        {"no getter", false, true, 0, std::nullopt},
        {"no built-in", true, false, 0, std::nullopt},
        {"non-zero status", true, true, 7, std::nullopt},
    };
    for (const auto& c : cases) {
        FakeDisplayHardware hw;
        hw.hasGetter = c.hasGetter;
        hw.displays = {{3, c.builtin, 0.3f, c.status}};
        EXPECT_EQ(DisplayBrightness(hw).brightness(), c.expected) << c.name;
    }
}

// Requests are clamped into 0...1 before writing, and NaN writes 0; the write goes to display 2,
// the built-in one, not to the first entry in the list.
TEST(DisplayBrightness, SetBrightnessClampsAndSkipsWithoutSetterOrDisplay) {
    struct Case {
        float in;
        float written;
    };
    const Case cases[] = {
        {0.4f, 0.4f}, {2.0f, 1.0f}, {-1.0f, 0.0f}, {std::numeric_limits<float>::quiet_NaN(), 0.0f}};
    for (const auto& c : cases) {
        FakeDisplayHardware hw;
        hw.displays = {{1, false}, {2, true}};
        DisplayBrightness(hw).setBrightness(c.in);
        ASSERT_EQ(hw.writes.size(), 1u) << c.in;
        EXPECT_EQ(hw.writes[0], (std::pair<DisplayId, float>{2, c.written})) << c.in;
    }

    // Without a setter function, or without a built-in display, nothing is written.
    FakeDisplayHardware noSetter;
    noSetter.hasSetter = false;
    noSetter.displays = {{2, true}};
    DisplayBrightness(noSetter).setBrightness(0.5f);
    EXPECT_TRUE(noSetter.writes.empty());

    FakeDisplayHardware external;
    external.displays = {{2, false}};
    DisplayBrightness(external).setBrightness(0.5f);
    EXPECT_TRUE(external.writes.empty());
}

// The first call finds no display and the second finds the one added since, so the display list is
// read on each of the three calls, while functionLookups stays at 1 across them.
TEST(DisplayBrightness, FunctionsAreLookedUpOnceButTheDisplayOnEveryCall) {
    FakeDisplayHardware hw;
    DisplayBrightness brightness(hw);
    EXPECT_EQ(brightness.brightness(), std::nullopt);
    hw.displays = {{4, true, 0.9f}}; // plugged in later: noticed
    EXPECT_EQ(brightness.brightness(), 0.9f);
    brightness.setBrightness(0.2f);
    EXPECT_EQ(hw.functionLookups, 1);
    EXPECT_EQ(hw.listCalls, 3);
}

// Keyboard 7 is the fake client's default light, so level reads what the backlight last wrote to
// it.
class KeyboardBacklightTest : public ::testing::Test {
protected:
    FakeKeyboardLightClient client;
    KeyboardBacklight light{client};
    float level() { return client.levels[7]; }
};

// toggle turns a lit light off, and a dark one back on at the last lit level, or at 0.5 when none
// is known. Levels above 0.01 count as lit: 0.02 is switched off and, being dim, comes back at
// 0.25, while 0.01 is dark from the start and comes on at 0.5.
TEST_F(KeyboardBacklightTest, ToggleSwitchesOffAndBackToTheLastLitLevel) {
    struct Case {
        const char* name;
        float start;
        std::vector<float> toggles; // the level each toggle returns (and sets)
    };
    const Case cases[] = {
        {"lit at 0.6", 0.6f, {0.0f, 0.6f, 0.0f}},
        {"dark after launch", 0.0f, {0.5f, 0.0f, 0.5f}},
        {"just above dark counts as lit", 0.02f, {0.0f, 0.25f}},
        {"at the dark threshold counts as dark", 0.01f, {0.5f}},
    };
    for (const auto& c : cases) {
        FakeKeyboardLightClient k;
        k.levels[7] = c.start;
        KeyboardBacklight b(k);
        for (float expected : c.toggles) {
            EXPECT_FLOAT_EQ(b.toggle(), expected) << c.name;
            EXPECT_FLOAT_EQ(k.levels[7], expected) << c.name;
        }
    }
}

// Setting a dark level does not overwrite lastLit; a remembered 0.1 is too dim to restore as it
// is, so toggling on uses 0.25.
TEST_F(KeyboardBacklightTest, ADimLastLevelComesBackAtAQuarter) {
    light.setBrightness(0.1f);
    EXPECT_FLOAT_EQ(light.lastLit(), 0.1f);
    light.setBrightness(0.0f);
    EXPECT_FLOAT_EQ(light.lastLit(), 0.1f) << "dark levels are not remembered";
    EXPECT_FLOAT_EQ(light.toggle(), 0.25f);
    EXPECT_FLOAT_EQ(level(), 0.25f);
}

// Each write is clamped into 0...1, with NaN written as 0, yet brightness reports the client's
// value as it stands.
TEST_F(KeyboardBacklightTest, SetBrightnessClamps) {
    struct Case {
        float in;
        float written;
    };
    const Case cases[] = {
        {1.7f, 1.0f}, {-0.3f, 0.0f}, {0.3f, 0.3f}, {std::numeric_limits<float>::quiet_NaN(), 0.0f}};
    for (const auto& c : cases) {
        light.setBrightness(c.in);
        EXPECT_FLOAT_EQ(level(), c.written) << c.in;
    }
    // Brightness is what the client says, unclamped.
    client.levels[7] = 1.3f;
    EXPECT_EQ(light.brightness(), 1.3f);
}

// With no client, no id list or an empty one, the light is unavailable: brightness is nullopt,
// toggle still answers 0.5 without writing, setBrightness leaves lastLit alone and keepOn suspends
// nothing.
TEST(KeyboardBacklight, WithoutALightNothingChangesAndToggleAnswersTheLevelItWouldUse) {
    struct Case {
        const char* name;
        bool present;
        std::optional<std::vector<KeyboardId>> ids;
    };
    const Case cases[] = {
        {"no client", false, std::vector<KeyboardId>{7}},
        {"no id list", true, std::nullopt},
        {"empty id list", true, std::vector<KeyboardId>{}},
    };
    for (const auto& c : cases) {
        FakeKeyboardLightClient k;
        k.present = c.present;
        k.ids = c.ids;
        KeyboardBacklight b(k);
        EXPECT_FALSE(b.isAvailable()) << c.name;
        EXPECT_EQ(b.brightness(), std::nullopt) << c.name;
        EXPECT_FLOAT_EQ(b.toggle(), 0.5f) << c.name;
        b.setBrightness(0.9f);
        b.keepOn(true);
        EXPECT_FLOAT_EQ(b.toggle(), 0.5f) << c.name << ": lastLit unchanged";
        EXPECT_TRUE(k.writes.empty()) << c.name;
        EXPECT_TRUE(k.suspensions.empty()) << c.name;
    }
}

// Availability, the connection and the keyboard id are fixed on first use. After the client goes
// away the light still reports available, connects and idLookups stay at 1, and both writes go to
// id 12, the first in the list; the second write is the toggle turning 0.4 off.
TEST(KeyboardBacklight, ClientAndKeyboardAreLookedUpOnceAndTheFirstIdIsUsed) {
    FakeKeyboardLightClient k;
    k.ids = std::vector<KeyboardId>{12, 13};
    KeyboardBacklight b(k);
    EXPECT_TRUE(b.isAvailable());
    b.setBrightness(0.4f);
    k.present = false; // a light that goes away later is not noticed either
    k.ids = std::nullopt;
    EXPECT_TRUE(b.isAvailable());
    b.toggle();
    EXPECT_EQ(k.connects, 1);
    EXPECT_EQ(k.idLookups, 1);
    ASSERT_EQ(k.writes.size(), 2u);
    EXPECT_EQ(k.writes[1], (std::pair<KeyboardId, float>{12, 0.0f}));
}

// keepOn(true) and keepOn(false) reach the client as suspensions for keyboard 7, in call order,
// and only when the client reports that it can suspend dimming.
TEST(KeyboardBacklight, KeepOnOnlyWhenTheClientCanSuspendDimming) {
    FakeKeyboardLightClient k;
    KeyboardBacklight b(k);
    b.keepOn(true);
    b.keepOn(false);
    EXPECT_EQ(k.suspensions, (std::vector<std::pair<KeyboardId, bool>>{{7, true}, {7, false}}));

    FakeKeyboardLightClient cannot;
    cannot.canSuspend = false;
    KeyboardBacklight(cannot).keepOn(true);
    EXPECT_TRUE(cannot.suspensions.empty());
}

// trust.queries records the prompt flag of each trust query: the two granted checks ask without
// prompting, and the request asks with a prompt and then opens the client's link.
TEST(Permissions, GrantedAsksWithoutPromptAndRequestPromptsThenOpensTheSettings) {
    FakeAccessibilityTrust trust;
    FakeHelpPageOpener opener;
    Permissions permissions(trust, opener);
    EXPECT_FALSE(permissions.accessibilityGranted());
    trust.trusted = true;
    EXPECT_TRUE(permissions.accessibilityGranted());
    EXPECT_TRUE(opener.opened.empty());

    permissions.requestAccessibility();
    EXPECT_EQ(trust.queries, (std::vector<bool>{false, false, true}));
    EXPECT_EQ(opener.opened, std::vector<std::string>{*trust.link});
}

// A slide asks at every step; the system is asked again only when the kept answer may be stale.
TEST(Permissions, TheKeptAnswerIsAskedAgainOnlyWhenOldForgottenOrRequested) {
    // The virtual clock starts at 100 and is installed as the shared Scheduler for this scope, so
    // the kept answer ages only when advance is called.
    VirtualScheduler clock(100);
    Shared<Scheduler>::Scope installed(clock);
    FakeAccessibilityTrust trust;
    FakeHelpPageOpener opener;
    Permissions permissions(trust, opener);

    EXPECT_FALSE(permissions.keptAccessibility()) << "the first question asks";
    trust.trusted = true;
    // Five hundred steps in a row reuse the first answer, so the result stays false even though
    // trust has since been granted.
    for (int step = 0; step < 500; ++step)
        EXPECT_FALSE(permissions.keptAccessibility());
    EXPECT_EQ(trust.queries.size(), 1u) << "steps answer from the kept value";

    // Half a second short of keptFor the value is still kept; at exactly keptFor it counts as old
    // and the system is asked again.
    clock.advance(Permissions::keptFor - 0.5);
    EXPECT_FALSE(permissions.keptAccessibility());
    clock.advance(0.5);
    EXPECT_TRUE(permissions.keptAccessibility()) << "old enough to ask again";
    EXPECT_EQ(trust.queries.size(), 2u);

    trust.trusted = false;
    permissions.forget(); // devices came or went
    EXPECT_FALSE(permissions.keptAccessibility());
    trust.trusted = true;
    EXPECT_TRUE(permissions.accessibilityGranted()) << "a window's question asks and renews the kept one";
    EXPECT_TRUE(permissions.keptAccessibility());
    trust.trusted = false;
    permissions.requestAccessibility();
    EXPECT_FALSE(permissions.keptAccessibility()) << "after a request the next question asks";
    // Six queries in order: the first question, the expiry, the question after forget, the
    // window's question, the prompted request, and the question after the request; the kept check
    // right after the window's question reuses that answer.
    EXPECT_EQ(trust.queries, (std::vector<bool>{false, false, false, false, true, false}));
}

// The link opens only when it parses as a URL with a scheme; an absent or empty link, one with no
// scheme, a scheme alone, a scheme starting with a digit, or a raw space is refused.
TEST(Permissions, SettingsOpenOnlyWhenTheLinkParses) {
    struct Case {
        std::optional<std::string> link;
        bool opens;
    };
    const Case cases[] = {
        {"file:///opt/app/share/help/permissions.html", true},
        {"https://example.org/help", true},
        {std::nullopt, false},
        {"", false},
        {"no scheme here", false},
        {"file:", false},
        {"1x:/path", false},
        {"file:///a b.html", false},
    };
    for (const auto& c : cases) {
        FakeAccessibilityTrust trust;
        trust.link = c.link;
        FakeHelpPageOpener opener;
        Permissions(trust, opener).openAccessibilitySettings();
        EXPECT_EQ(opener.opened.size(), c.opens ? 1u : 0u) << c.link.value_or("<none>");
    }
}

// Before anything is installed, shared() hands back an instance that answers nothing; a Scope
// installs an instance only for its own lifetime, and afterwards shared() answers nothing again.
TEST(SharedServices, AnswerNothingUntilInstalledThenUseTheInstalledInstance) {
    EXPECT_EQ(SystemVolume::shared().volume(), std::nullopt);
    EXPECT_EQ(Microphone::shared().isMuted(), std::nullopt);
    EXPECT_EQ(DisplayBrightness::shared().brightness(), std::nullopt);
    EXPECT_FALSE(KeyboardBacklight::shared().isAvailable());
    EXPECT_FALSE(Permissions::shared().accessibilityGranted());

    FakeKeyboardLightClient k;
    k.levels[7] = 0.8f;
    KeyboardBacklight mine(k);
    {
        Shared<KeyboardBacklight>::Scope installed(mine);
        EXPECT_EQ(KeyboardBacklight::shared().brightness(), 0.8f);
    }
    EXPECT_FALSE(KeyboardBacklight::shared().isAvailable());

    // The public pair installs the same slot.
    KeyboardBacklight::setShared(&mine);
    EXPECT_EQ(&KeyboardBacklight::shared(), &mine);
    // Passing nullptr empties the slot again, so later code sees the uninstalled instance.
    KeyboardBacklight::setShared(nullptr);
}

} // namespace
} // namespace sorrelwick
