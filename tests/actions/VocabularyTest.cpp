// SPDX-License-Identifier: GPL-3.0-or-later
#include "actions/ActionKind.h"
#include "actions/SlideTarget.h"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>
#include <unordered_set>
#include <vector>

using namespace sorrelwick;
using Group = ActionKind::Group;

namespace {

struct KindRow {
    std::string_view raw, label, shortLabel, symbol;
    std::optional<Group> group;
    bool needsAccessibility;
};

// Typed out from the product's action table, in declaration order.
const std::vector<KindRow> kindTable = {
    {"none", "Nothing", "Nothing", "plus", std::nullopt, false},
    {"mute", "Mute / unmute sound", "Mute", "speaker.slash.fill", Group::media, false},
    {"micMute", "Mute / unmute microphone", "Mic mute", "mic.slash.fill", Group::media, false},
    {"playPause", "Play / pause", "Play / pause", "playpause.fill", Group::media, true},
    {"nextTrack", "Next track", "Next track", "forward.fill", Group::media, true},
    {"previousTrack", "Previous track", "Previous track", "backward.fill", Group::media, true},
    {"keyboardLight", "Keyboard light on / off", "Keyboard light", "light.max", Group::screen, false},
    {"sleepDisplay", "Turn off display", "Display off", "display", Group::screen, false},
    {"darkMode", "Switch dark / light mode", "Dark mode", "circle.lefthalf.filled", Group::screen, false},
    {"eyeBreak", "Eye break now", "Eye break", "eye", Group::screen, false},
    {"screenshotSelection", "Screenshot an area", "Screenshot area", "crop", Group::screenshot, true},
    {"screenshotWindow", "Screenshot a window", "Screenshot window", "macwindow", Group::screenshot, true},
    {"screenshotFull", "Screenshot the whole screen", "Screenshot screen", "camera.viewfinder",
     Group::screenshot, true},
    {"snapLeft", "Window to left half", "Window left", "rectangle.lefthalf.filled", Group::windows, true},
    {"snapRight", "Window to right half", "Window right", "rectangle.righthalf.filled", Group::windows, true},
    {"maximize", "Fill the screen with window", "Fill screen", "rectangle.fill", Group::windows, true},
    {"missionControl", "Window overview", "Window overview", "rectangle.3.group", Group::windows, false},
    {"showDesktop", "Show desktop", "Desktop", "menubar.dock.rectangle", Group::windows, false},
    {"spotlight", "Search / launcher", "Search", "magnifyingglass", Group::system, true},
    {"lockScreen", "Lock screen", "Lock", "lock.fill", Group::system, true},
    {"middleClick", "Middle click", "Middle click", "computermouse.fill", Group::system, true},
    {"keyboardShortcut", "Keyboard shortcut\u2026", "Shortcut", "command", Group::custom, true},
    {"openApp", "Open an app\u2026", "Open app", "app.badge", Group::custom, false},
    {"openURL", "Open a website\u2026", "Website", "globe", Group::custom, false},
    {"runShortcut", "Run a script\u2026", "Script", "square.stack.3d.up.fill", Group::custom, false},
};

} // namespace

TEST(ActionKind, TableInDeclarationOrder) {
    auto all = ActionKind::allCases();
    ASSERT_EQ(all.size(), kindTable.size());
    for (std::size_t i = 0; i < all.size(); ++i) {
        const KindRow& row = kindTable[i];
        ActionKind kind = all[i];
        SCOPED_TRACE(row.raw);
        EXPECT_EQ(kind.rawValue(), row.raw);
        EXPECT_EQ(kind.id(), row.raw);
        EXPECT_EQ(kind.label(), row.label);
        EXPECT_EQ(kind.shortLabel(), row.shortLabel);
        EXPECT_EQ(kind.symbol(), row.symbol);
        EXPECT_EQ(kind.group(), row.group);
        EXPECT_EQ(kind.needsAccessibility(), row.needsAccessibility);
        EXPECT_EQ(kind.isScreenshot(), row.group == Group::screenshot);
        EXPECT_EQ(ActionKind::fromRaw(row.raw), kind);
    }
}

TEST(ActionKind, FromRawIsExactAndCaseSensitive) {
    for (std::string_view bad :
         {"Mute", "MUTE", " mute", "mute ", "", "openUrl", "screenshot", "Nothing", "Sound & media"}) {
        EXPECT_FALSE(ActionKind::fromRaw(bad)) << bad;
    }
    EXPECT_FALSE(ActionKind::fromRaw(std::string_view("mute\0", 5)));
    EXPECT_EQ(ActionKind::fromRaw("mute"), ActionKind::mute);
}

TEST(ActionKind, GroupsListTheirKindsInCaseOrderAndNeverNone) {
    struct Case {
        Group group;
        std::string_view title;
        std::vector<ActionKind> kinds;
    };
    const std::vector<Case> cases = {
        {Group::media,
         "Sound & media",
         {ActionKind::mute, ActionKind::micMute, ActionKind::playPause, ActionKind::nextTrack,
          ActionKind::previousTrack}},
        {Group::screen,
         "Screen & keyboard",
         {ActionKind::keyboardLight, ActionKind::sleepDisplay, ActionKind::darkMode, ActionKind::eyeBreak}},
        {Group::screenshot,
         "Screenshot",
         {ActionKind::screenshotSelection, ActionKind::screenshotWindow, ActionKind::screenshotFull}},
        {Group::windows,
         "Windows",
         {ActionKind::snapLeft, ActionKind::snapRight, ActionKind::maximize, ActionKind::missionControl,
          ActionKind::showDesktop}},
        {Group::system, "System", {ActionKind::spotlight, ActionKind::lockScreen, ActionKind::middleClick}},
        {Group::custom,
         "Your own",
         {ActionKind::keyboardShortcut, ActionKind::openApp, ActionKind::openURL, ActionKind::runShortcut}},
    };
    auto groups = Group::allCases();
    ASSERT_EQ(groups.size(), cases.size());
    std::size_t listed = 0;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.title);
        EXPECT_EQ(groups[i], c.group);
        EXPECT_EQ(c.group.rawValue(), c.title);
        EXPECT_EQ(Group::fromRaw(c.title), c.group);
        EXPECT_EQ(ActionKind::kinds(c.group), c.kinds);
        listed += c.kinds.size();
    }
    // Every kind but `none` sits in exactly one section.
    EXPECT_EQ(listed, ActionKind::count - 1);
    for (std::string_view bad : {"media", "sound & media", "Sound &amp; media", "Your own "})
        EXPECT_FALSE(Group::fromRaw(bad)) << bad;
}

TEST(ActionKind, HashesAndComparesByValue) {
    auto allKinds = ActionKind::allCases();
    std::unordered_set<ActionKind> kinds(allKinds.begin(), allKinds.end());
    EXPECT_EQ(kinds.size(), ActionKind::count);
    EXPECT_EQ(std::hash<ActionKind>{}(ActionKind::mute), std::hash<std::string_view>{}("mute"));
    auto allGroups = Group::allCases();
    std::unordered_set<Group> groups(allGroups.begin(), allGroups.end());
    EXPECT_EQ(groups.size(), Group::count);
}

namespace {

struct TargetRow {
    std::string_view raw, label, shortLabel, symbol;
    std::optional<EdgeControl> level;
};

const std::vector<TargetRow> targetTable = {
    {"off", "Nothing", "Nothing", "plus", std::nullopt},
    {"volume", "Volume", "Volume", "speaker.wave.2.fill", EdgeControl::volume},
    {"brightness", "Display brightness", "Brightness", "sun.max.fill", EdgeControl::brightness},
    {"keyboardLight", "Keyboard light", "Keyboard light", "light.max", EdgeControl::keyboard},
    {"browserTabs", "Switch tabs", "Switch tabs", "square.on.square", std::nullopt},
    {"videoScrub", "Skip back / forward in video", "Video skip", "goforward.10", std::nullopt},
    {"zoom", "Zoom in / out", "Zoom", "plus.magnifyingglass", std::nullopt},
    {"spaces", "Switch desktops", "Switch desktops", "rectangle.split.3x1", std::nullopt},
    {"undoRedo", "Undo / redo", "Undo / redo", "arrow.uturn.backward", std::nullopt},
    {"scrollPage", "Page up / down", "Page up / down", "doc.text", std::nullopt},
};

} // namespace

TEST(SlideTarget, TableLevelsAndSteppers) {
    auto all = SlideTarget::allCases();
    ASSERT_EQ(all.size(), targetTable.size());
    for (std::size_t i = 0; i < all.size(); ++i) {
        const TargetRow& row = targetTable[i];
        SCOPED_TRACE(row.raw);
        EXPECT_EQ(all[i].rawValue(), row.raw);
        EXPECT_EQ(SlideTarget::fromRaw(row.raw), all[i]);
        EXPECT_EQ(all[i].label(), row.label);
        EXPECT_EQ(all[i].shortLabel(), row.shortLabel);
        EXPECT_EQ(all[i].symbol(), row.symbol);
        EXPECT_EQ(all[i].level(), row.level);
    }
    const std::array<SlideTarget, 3> levels{SlideTarget::volume, SlideTarget::brightness,
                                            SlideTarget::keyboardLight};
    const std::array<SlideTarget, 6> steppers{SlideTarget::browserTabs, SlideTarget::videoScrub,
                                              SlideTarget::zoom,        SlideTarget::spaces,
                                              SlideTarget::undoRedo,    SlideTarget::scrollPage};
    EXPECT_EQ(SlideTarget::levels(), levels);
    EXPECT_EQ(SlideTarget::steppers(), steppers);
    for (std::string_view bad : {"Volume", "keyboard", "none", "", "scrollpage"})
        EXPECT_FALSE(SlideTarget::fromRaw(bad)) << bad;
}

TEST(SlideTarget, StepKeysAndDirections) {
    struct Case {
        SlideTarget target;
        std::optional<SlideTarget::StepKeys> keys;
        std::optional<std::string> horizontal, vertical;
    };
    using K = KeyCombo;
    const std::vector<Case> cases = {
        {SlideTarget::off, std::nullopt, std::nullopt, std::nullopt},
        {SlideTarget::volume, std::nullopt, std::nullopt, std::nullopt},
        {SlideTarget::brightness, std::nullopt, std::nullopt, std::nullopt},
        {SlideTarget::keyboardLight, std::nullopt, std::nullopt, std::nullopt},
        {SlideTarget::browserTabs,
         SlideTarget::StepKeys{K(48, 0x60000, "Previous tab"), K(48, 0x40000, "Next tab")},
         "Right: Next tab · Left: Previous tab", "Up: Next tab · Down: Previous tab"},
        {SlideTarget::videoScrub, SlideTarget::StepKeys{K(123, 0, "Back"), K(124, 0, "Forward")},
         "Right: Forward · Left: Back", "Up: Forward · Down: Back"},
        {SlideTarget::zoom, SlideTarget::StepKeys{K(27, 0x100000, "Zoom out"), K(24, 0x100000, "Zoom in")},
         "Right: Zoom in · Left: Zoom out", "Up: Zoom in · Down: Zoom out"},
        {SlideTarget::spaces,
         SlideTarget::StepKeys{K(123, 0x40000, "Desktop left"), K(124, 0x40000, "Desktop right")},
         "Right: Desktop right · Left: Desktop left", "Up: Desktop right · Down: Desktop left"},
        {SlideTarget::undoRedo, SlideTarget::StepKeys{K(6, 0x100000, "Undo"), K(6, 0x120000, "Redo")},
         "Right: Redo · Left: Undo", "Up: Redo · Down: Undo"},
        {SlideTarget::scrollPage, SlideTarget::StepKeys{K(121, 0, "Page down"), K(116, 0, "Page up")},
         "Right: Page up · Left: Page down", "Up: Page up · Down: Page down"},
    };
    ASSERT_EQ(cases.size(), SlideTarget::count);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target.rawValue());
        EXPECT_EQ(c.target.stepKeys(), c.keys);
        EXPECT_EQ(c.target.directions(true), c.horizontal);
        EXPECT_EQ(c.target.directions(false), c.vertical);
    }
}
