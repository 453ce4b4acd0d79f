// SPDX-License-Identifier: GPL-3.0-or-later
#include "diagnostics/SnapshotTable.h"

#include <gtest/gtest.h>

#include <set>

using namespace sorrelwick;

// Fourteen pictures in rendering order. A missing size means the picture has no fixed point size,
// and the background tells windowOwn, window and hudGray apart.
TEST(SnapshotTable, FourteenPicturesInRenderingOrderWithTheirSizesAndBackgrounds) {
    using B = SnapshotTable::Background;
    struct Row {
        std::string_view name;
        std::optional<Size> size;
        B background;
    };
    const Row rows[] = {
        {"settings", std::nullopt, B::windowOwn},
        {"onboarding", std::nullopt, B::windowOwn},
        {"settings-corner", Size{780, 640}, B::window},
        {"settings-bottom", Size{780, 640}, B::window},
        {"settings-feel", Size{780, 640}, B::window},
        {"settings-fingers", Size{780, 640}, B::window},
        {"settings-general", Size{780, 640}, B::window},
        {"settings-eyes", Size{780, 640}, B::window},
        {"editor-custom", std::nullopt, B::window},
        {"menu-gestures", std::nullopt, B::window},
        {"menu", std::nullopt, B::window},
        {"hud-level", Size{64, 240}, B::hudGray},
        {"hud-media", Size{240, 64}, B::hudGray},
        {"hud-keyboard", Size{260, 56}, B::hudGray},
    };
    const auto& pictures = SnapshotTable::pictures();
    // The counts are checked first so the index loop cannot run past the end of rows.
    ASSERT_EQ(pictures.size(), std::size(rows));
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        EXPECT_EQ(pictures[i].name, rows[i].name) << i;
        EXPECT_EQ(pictures[i].size, rows[i].size) << rows[i].name;
        EXPECT_EQ(pictures[i].background, rows[i].background) << rows[i].name;
    }
}

// Each settings picture opens on a given tab with a given pad zone selected; four of the six
// select the right edge.
TEST(SnapshotTable, SettingsPicturesShowTheirTabAndZone) {
    struct Row {
        std::string_view name;
        SettingsTab tab;
        PadZone selection;
    };
    const Row rows[] = {
        {"settings-corner", SettingsTab::gestures, PadZone::corner(Corner::topRight)},
        {"settings-bottom", SettingsTab::gestures, PadZone::bottom()},
        {"settings-feel", SettingsTab::feel, PadZone::right()},
        {"settings-fingers", SettingsTab::gestures, PadZone::swipeIn(PadEdge::left)},
        {"settings-general", SettingsTab::general, PadZone::right()},
        {"settings-eyes", SettingsTab::eyes, PadZone::right()},
    };
    for (const Row& row : rows) {
        const auto* p = SnapshotTable::find(row.name);
        // find returns null for an unknown name; the assertion stops the case before p is
        // dereferenced.
        ASSERT_NE(p, nullptr) << row.name;
        EXPECT_EQ(p->content, SnapshotTable::Content::settings) << row.name;
        EXPECT_EQ(p->tab, row.tab) << row.name;
        EXPECT_EQ(p->selection, row.selection) << row.name;
    }
}

// Each HUD picture carries its own request, and a non-HUD picture such as menu carries none; the
// results of find are dereferenced directly, so these four names must be present.
TEST(SnapshotTable, HUDPicturesEachHaveTheirOwnRequest) {
    EXPECT_EQ(SnapshotTable::find("hud-level")->hud,
              HUDKind::level(EdgeControl::volume, 0.62f, false, true, true));
    EXPECT_EQ(SnapshotTable::find("hud-media")->hud, HUDKind::media("forward.fill", "Next track", ""));
    EXPECT_EQ(SnapshotTable::find("hud-keyboard")->hud,
              HUDKind::level(EdgeControl::keyboard, 0.7f, false, false, false));
    EXPECT_EQ(SnapshotTable::find("menu")->hud, std::nullopt);
}

// Built and windowed are compared as multisets, so a picture built twice, or given two windows,
// makes them differ.
TEST(SnapshotTable, EveryBuiltPictureIsBuiltAndGivenAWindowOnce) {
    const auto& build = SnapshotTable::buildOrder();
    EXPECT_EQ(build.front(), "menu");
    EXPECT_EQ(build.back(), "menu-gestures");
    std::multiset<std::string_view> built(build.begin(), build.end()),
        windowed(SnapshotTable::windowOrder().begin(), SnapshotTable::windowOrder().end());
    windowed.insert("menu"); // its window comes right after its view
    EXPECT_EQ(built, windowed);
    // The built pictures must be exactly those whose content is not window.
    std::multiset<std::string_view> expected;
    for (const auto& p : SnapshotTable::pictures())
        if (p.content != SnapshotTable::Content::window) expected.insert(p.name);
    EXPECT_EQ(built, expected);
    EXPECT_EQ(SnapshotTable::windowOrder().front(), "hud-level");
}

// Four editor rows in a fixed order, each of a different action kind.
TEST(SnapshotTable, TheEditorShowsAShortcutAnAppAWebsiteAndAShortcutToRun) {
    const auto actions = SnapshotTable::editorActions();
    ASSERT_EQ(actions.size(), 4u);
    EXPECT_EQ(actions[0].kind, ActionKind::keyboardShortcut);
    EXPECT_EQ(actions[0].shortcut, KeyCombo(17, 0x120000, "\u21e7\u2318T"));
    EXPECT_EQ(actions[1].kind, ActionKind::openApp);
    EXPECT_EQ(actions[1].appPath, "/System/Applications/Calendar.app");
    EXPECT_EQ(actions[2].kind, ActionKind::openURL);
    ASSERT_TRUE(actions[2].url);
    // The URL must have no scheme separator but must contain a dot, that is a bare host name.
    EXPECT_EQ(actions[2].url->find("://"), std::string::npos) << "a bare host name";
    EXPECT_NE(actions[2].url->find('.'), std::string::npos);
    EXPECT_EQ(actions[3].kind, ActionKind::runShortcut);
    EXPECT_EQ(actions[3].shortcutName, "Start focus");
}

// A scale is accepted only when the whole text is a decimal number in (0, 4], and exponent form
// such as 3e0 counts. An unset value, empty text, zero, -0, negatives, values above 4, trailing or
// leading characters, nan and inf all give nullopt, leaving the screen's own scale in use.
TEST(SnapshotTable, ScaleIsADecimalNumberAboveZeroElseTheScreens) {
    struct Case {
        const char* text;
        std::optional<double> scale;
    };
    const Case cases[] = {
        {"2", 2.0},
        {"1.5", 1.5},
        {"0.5", 0.5},
        {"3e0", 3.0},
        {"4", 4.0},
        {"4.01", std::nullopt},
        {"64", std::nullopt},
        {"1e308", std::nullopt},
        {nullptr, std::nullopt},
        {"", std::nullopt},
        {"0", std::nullopt},
        {"-1", std::nullopt},
        {"abc", std::nullopt},
        {"2x", std::nullopt},
        {" 2", std::nullopt},
        {"nan", std::nullopt},
        {"inf", std::nullopt},
        {"-0", std::nullopt},
    };
    // A null text is printed as "(unset)" because streaming a null char pointer is not allowed.
    for (const Case& c : cases)
        EXPECT_EQ(SnapshotTable::scale(c.text), c.scale) << (c.text ? c.text : "(unset)");
}

TEST(SnapshotTable, PixelSizesAreCutTowardZero) {
    struct Case {
        Size points;
        double scale;
        std::pair<int, int> pixels;
    };
    const Case cases[] = {
        {{780, 640}, 2, {1560, 1280}}, {{64, 240}, 1.5, {96, 360}}, {{261, 57}, 1.25, {326, 71}},
        {{300, 10}, 0.5, {150, 5}},    {{1, 1}, 0.3, {0, 0}},       {{780, 640}, 1e12, {0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SnapshotTable::pixelSize(c.points, c.scale), c.pixels) << c.points.width << " @" << c.scale;
}
