// SPDX-License-Identifier: GPL-3.0-or-later
#include "menu/MenuModel.h"

#include "MenuRig.h"
#include "core/VirtualScheduler.h"
#include "menu/MenuPage.h"
#include "menu/OnboardingModel.h"
#include "platform/MemoryDefaultsStore.h"

#include <gtest/gtest.h>

#include <vector>

using namespace sorrelwick;
using sorrelwick::testing::MenuServices;

TEST(MenuModel, StartsEmptyAndRefreshReadsEveryFieldAnnouncingEachChangeFirst) {
    MenuServices s;
    // A muted output at a quarter volume and a trusted Accessibility state make every field that
    // refresh reads differ from the model's empty start.
    s.setOutput(0.25f, true);
    s.trust.trusted = true;
    MenuModel model(s.ports());
    // Before the first refresh the model holds no readings at all, whatever the services hold.
    EXPECT_FALSE(model.volume());
    EXPECT_FALSE(model.brightness());
    EXPECT_FALSE(model.keyboard());
    EXPECT_FALSE(model.muted() || model.accessibility() || model.trackpadFound());

    int announced = 0;
    // The optional starts non-empty, so the check below can tell that the first handler call
    // overwrote it with the model's still-empty volume.
    std::optional<float> volumeWhenAnnounced = 1.0f;
    model.willChange.connect([&] {
        if (announced++ == 0) volumeWhenAnnounced = model.volume();
    });
    model.refresh();
    // Six announcements, matching the six fields this refresh changes.
    EXPECT_EQ(announced, 6);
    EXPECT_EQ(volumeWhenAnnounced, std::nullopt) << "announced before it is stored";
    EXPECT_EQ(model.volume(), 0.25f);
    EXPECT_TRUE(model.muted());
    EXPECT_FLOAT_EQ(model.brightness().value_or(-1), 0.7f);
    EXPECT_FLOAT_EQ(model.keyboard().value_or(-1), 0.3f);
    EXPECT_TRUE(model.accessibility());
    EXPECT_TRUE(model.trackpadFound());
}

TEST(MenuModel, MissingServicesReadAsNone) {
    MenuServices s;
    // With the volume property removed, then no output device, no display and no keyboard light,
    // each reading comes back empty rather than zero.
    s.setOutput(std::nullopt, false);
    s.audio.output.reset();
    s.displays.displays.clear();
    s.light.present = false;
    MenuModel model(s.ports());
    model.refresh();
    EXPECT_FALSE(model.volume());
    EXPECT_FALSE(model.brightness());
    EXPECT_FALSE(model.keyboard());
}

TEST(MenuModel, SetVolumeUnmutesOnlyAboveZeroAndStoresTheValueGiven) {
    struct Case {
        float level;
        bool mutedBefore;
        bool mutedAfter;
    };
    const Case cases[] = {
        {0.0f, true, true}, {0.01f, true, false}, {0.6f, false, false}, {0.0f, false, false}};
    for (const Case& c : cases) {
        MenuServices s;
        s.setOutput(0.5f, c.mutedBefore);
        MenuModel model(s.ports());
        model.refresh();
        // Clearing the fake's write log leaves only the writes made by setVolume to be counted
        // below.
        s.audio.clearWrites();
        model.setVolume(c.level);
        EXPECT_EQ(model.muted(), c.mutedAfter) << c.level << " muted " << c.mutedBefore;
        // The fake keeps mute as a float property: 1 for muted, 0 for not.
        EXPECT_EQ(s.mute(), c.mutedAfter ? 1.0f : 0.0f) << c.level;
        EXPECT_EQ(model.volume(), c.level);
        // Unmuting writes the flag once; a level at 0 while muted leaves it alone.
        const bool unmuted = c.mutedBefore && !c.mutedAfter;
        EXPECT_EQ(s.audio.writes().size(), unmuted ? 2u : 1u) << c.level;
    }
}

TEST(MenuModel, SettersAndMuteWriteThroughAndKeepWhatTheyWereGiven) {
    MenuServices s;
    MenuModel model(s.ports());
    model.refresh();
    s.displays.hasSetter = false; // the write goes nowhere, the model still shows the new level
    model.setBrightness(0.42f);
    EXPECT_EQ(model.brightness(), 0.42f);
    model.setKeyboard(0.8f);
    EXPECT_EQ(model.keyboard(), 0.8f);
    // The keyboard level reaches the same fake slot the rig seeds when it is built.
    EXPECT_FLOAT_EQ(s.light.levels[7], 0.8f);
    // Each toggle flips the model's flag and writes it through, so two toggles end unmuted.
    model.toggleMute();
    EXPECT_TRUE(model.muted());
    EXPECT_EQ(s.mute(), 1.0f);
    model.toggleMute();
    EXPECT_EQ(s.mute(), 0.0f);
}

TEST(MenuModel, LookAgainRestartsTheTrackpadThenRereads) {
    MenuServices s;
    s.trackpadFound = false;
    MenuModel model(s.ports());
    model.refresh();
    EXPECT_FALSE(model.trackpadFound());
    s.trackpadFound = true;
    // lookAgain runs the rig's start hook once and then rereads, which is why the found flag now
    // shows true.
    model.lookAgain();
    EXPECT_EQ(s.trackpadStarts, 1);
    EXPECT_TRUE(model.trackpadFound());
    EXPECT_FALSE(model.showsWarnings() && s.trust.trusted);
}

TEST(MenuModel, PercentRoundsHalfAwayFromZero) {
    // Halves as written: the level is a 32-bit value, so 0.285 is 28.5 percent, not 28.4999996.
    const std::pair<float, int> cases[] = {{0.424f, 42}, {1.0f, 100},  {0.995f, 100}, {0.004f, 0},
                                           {0.0f, 0},    {0.125f, 13}, {0.5f, 50},    {0.005f, 1},
                                           {0.015f, 2},  {0.145f, 15}, {0.285f, 29},  {0.575f, 58}};
    for (auto [level, shown] : cases)
        EXPECT_EQ(MenuModel::percent(level), shown) << level;
}

TEST(MenuModel, EyeBreakCaption) {
    struct Case {
        bool on;
        double left;
        std::int64_t minutes;
        const char* text;
    };
    // The second field is seconds left, and the shown minutes round up with a floor of one: 150 s
    // shows 3, 61 s shows 2, and 60 s, 0 s and 0.5 s show 1.
    const Case cases[] = {
        {false, 150, 20, "Off"},
        {true, 150, 20, "Next in 3 min \u00B7 every 20 min"},
        {true, 0, 20, "Next in 1 min \u00B7 every 20 min"},
        {true, 60, 20, "Next in 1 min \u00B7 every 20 min"},
        {true, 61, 20, "Next in 2 min \u00B7 every 20 min"},
        {true, 120, 45, "Next in 2 min \u00B7 every 45 min"},
        {true, 0.5, 1, "Next in 1 min \u00B7 every 1 min"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MenuModel::eyeBreakCaption(c.on, c.left, c.minutes), c.text) << c.left;
}

TEST(MenuPage, StoredUnderMenuPageWithControlsForAnythingElse) {
    MemoryDefaultsStore store;
    // An empty store reads as the controls page.
    EXPECT_EQ(MenuPage::stored(store), MenuPage::controls);
    // Only the exact lowercase page names match. A different case, an unknown name or a non-string
    // value all fall back to controls.
    const std::pair<DefaultsValue, MenuPage> cases[] = {
        {DefaultsValue("gestures"), MenuPage::gestures}, {DefaultsValue("controls"), MenuPage::controls},
        {DefaultsValue("Gestures"), MenuPage::controls}, {DefaultsValue("settings"), MenuPage::controls},
        {DefaultsValue(1), MenuPage::controls},
    };
    for (const auto& [value, page] : cases) {
        store.set("menuPage", value);
        EXPECT_EQ(MenuPage::stored(store), page);
    }
    // Storing writes the page's name as a plain string under the same key that stored reads.
    MenuPage(MenuPage::gestures).store(store);
    EXPECT_EQ(store.object("menuPage")->stringValue(), "gestures");
}

TEST(OnboardingModel, ChecksEveryOneAndAHalfSecondsWhileStarted) {
    VirtualScheduler scheduler;
    bool granted = false;
    // The model reads access only through this closure, so flipping granted changes what its next
    // check sees.
    OnboardingModel model([&] { return granted; }, scheduler);
    EXPECT_FALSE(model.accessibility());
    EXPECT_EQ(model.doneTitle(), "Continue Without It");
    int changes = 0;
    model.changed.connect([&] { ++changes; });

    granted = true;
    // Three seconds pass with access granted before start, yet nothing is read.
    scheduler.advance(3.0);
    EXPECT_FALSE(model.accessibility()) << "not checking before start";
    model.start();
    // The first check after start comes at 1.5 s: 1.4 s is too early, and 0.1 s more reaches it.
    scheduler.advance(1.4);
    EXPECT_FALSE(model.accessibility());
    scheduler.advance(0.1);
    EXPECT_TRUE(model.accessibility());
    EXPECT_EQ(model.title(), "Input access is on");
    EXPECT_EQ(model.symbol(), "checkmark.seal.fill");
    EXPECT_EQ(model.doneTitle(), "Start Using Sorrelwick");
    // Two more checks in these three seconds find the same value and announce nothing.
    scheduler.advance(3.0);
    EXPECT_EQ(changes, 1) << "only a difference is stored";

    // After stop no further check runs, so revoking access leaves the stored value true.
    model.stop();
    granted = false;
    scheduler.advance(3.0);
    EXPECT_TRUE(model.accessibility()) << "stopped";
}
