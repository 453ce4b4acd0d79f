// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/RawEnum.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace sorrelwick {

/// The kinds of action a tap, swipe or swipe-in can run. Raw values are the case names and are
/// persisted in the gesture map.
class ActionKind : public RawEnum<ActionKind, 25> {
public:
    /// The sections of the action pickers; the raw values are the section titles.
    class Group : public RawEnum<Group, 6> {
    public:
        // Each enumerator's value is also its index into `rawValues`, because the constructor
        // stores `v` and the conversion operator casts `index()` back. So the titles must stay in
        // this order; ActionKind.cpp checks with a static_assert that "Your own" decodes to
        // `custom`.
        enum Value : std::uint8_t { media, screen, screenshot, windows, system, custom };
        // Position i holds the section title of enumerator i. The titles double as the raw values
        // that `fromRaw` matches, so rewording one changes what decodes.
        static constexpr std::array<std::string_view, 6> rawValues{
            "Sound & media", "Screen & keyboard", "Screenshot", "Windows", "System", "Your own"};
        // The implicit conversion lets an enumerator such as `Group::media` be passed wherever a
        // Group is expected, as in `kinds(Group::media)`.
        constexpr Group(Value v) noexcept : RawEnum(v) {}
        // Converting back to `Value` lets a Group be switched on and compared with plain
        // enumerators.
        constexpr operator Value() const noexcept { return static_cast<Value>(index()); }
    };

    // The order of cases indexes both `rawValues` and `rows`, and it sets the order `kinds`
    // returns within a section. A new case needs an entry at the same position in both arrays and
    // a larger count in the `RawEnum<ActionKind, 25>` base and in the array sizes.
    enum Value : std::uint8_t {
        // Index 0 is the default kind of an unassigned gesture, and `group` gives it no section.
        none,
        mute,
        micMute,
        playPause,
        nextTrack,
        previousTrack,
        keyboardLight,
        sleepDisplay,
        darkMode,
        eyeBreak,
        screenshotSelection,
        screenshotWindow,
        screenshotFull,
        snapLeft,
        snapRight,
        maximize,
        missionControl,
        showDesktop,
        spotlight,
        lockScreen,
        middleClick,
        // These four are the `custom` kinds, and each reads its own parameter of GestureAction:
        // `shortcut`, `appPath`, `url` and `shortcutName`.
        keyboardShortcut,
        openApp,
        openURL,
        runShortcut,
    };
    // These strings are written to and read from the stored gesture map. Renaming one makes
    // `fromRaw` fail for maps already saved, and `gestureActionFromJson` then drops the whole
    // action. ActionKind.cpp pins two entries with static_asserts.
    static constexpr std::array<std::string_view, 25> rawValues{"none",
                                                                "mute",
                                                                "micMute",
                                                                "playPause",
                                                                "nextTrack",
                                                                "previousTrack",
                                                                "keyboardLight",
                                                                "sleepDisplay",
                                                                "darkMode",
                                                                "eyeBreak",
                                                                "screenshotSelection",
                                                                "screenshotWindow",
                                                                "screenshotFull",
                                                                "snapLeft",
                                                                "snapRight",
                                                                "maximize",
                                                                "missionControl",
                                                                "showDesktop",
                                                                "spotlight",
                                                                "lockScreen",
                                                                "middleClick",
                                                                "keyboardShortcut",
                                                                "openApp",
                                                                "openURL",
                                                                "runShortcut"};

    // As with Group, `v` becomes the index, so `ActionKind(ActionKind::mute).index()` is 1.
    constexpr ActionKind(Value v) noexcept : RawEnum(v) {}
    // The cast back to `Value` is what lets `switch (kind)` and comparisons such as `kind !=
    // ActionKind::none` compile.
    constexpr operator Value() const noexcept { return static_cast<Value>(index()); }

    /// The long title of the action pickers.
    constexpr std::string_view label() const noexcept { return rows[index()].label; }
    /// The short title of summaries and the cheat sheet.
    constexpr std::string_view shortLabel() const noexcept { return rows[index()].shortLabel; }
    /// A system symbol name.
    constexpr std::string_view symbol() const noexcept { return rows[index()].symbol; }
    /// The picker section; `none` belongs to none.
    constexpr std::optional<Group> group() const noexcept {
        // The row for `none` carries `Group::media` only as filler. This check keeps `none` out of
        // every section, so `kinds(Group::media)` starts with `mute`.
        if (index() == none) return std::nullopt;
        return Group(rows[index()].group);
    }
    // The three cases are named outright instead of testing the group. With the current rows, this
    // is the same set as the `screenshot` section.
    constexpr bool isScreenshot() const noexcept {
        return index() == screenshotSelection || index() == screenshotWindow || index() == screenshotFull;
    }
    /// True for the kinds that post synthetic key or mouse events or move windows.
    constexpr bool needsAccessibility() const noexcept { return rows[index()].needsAccessibility; }

    /// The kinds of one group, in case order.
    static std::vector<ActionKind> kinds(Group group);

private:
    // Holds the per-case display data. The row at index i belongs to case i, read through
    // `index()` by `label`, `shortLabel`, `symbol`, `group` and `needsAccessibility`.
    struct Row {
        std::string_view label;
        std::string_view shortLabel;
        std::string_view symbol;
        // This is the section the case appears under in `kinds`.
        Group::Value group; // ignored for `none`
        // This flag is set per row and does not follow the group. For example, `playPause` is true
        // while `mute` is false, though both sit in `media`.
        bool needsAccessibility;
    };
    // The rows must follow the case order exactly. For example, `rows[12]` is "Screenshot the
    // whole screen" for `screenshotFull`, and shifting one row relabels every case after it.
    static constexpr std::array<Row, 25> rows{{
        {"Nothing", "Nothing", "plus", Group::media, false},
        {"Mute / unmute sound", "Mute", "speaker.slash.fill", Group::media, false},
        {"Mute / unmute microphone", "Mic mute", "mic.slash.fill", Group::media, false},
        {"Play / pause", "Play / pause", "playpause.fill", Group::media, true},
        {"Next track", "Next track", "forward.fill", Group::media, true},
        {"Previous track", "Previous track", "backward.fill", Group::media, true},
        {"Keyboard light on / off", "Keyboard light", "light.max", Group::screen, false},
        {"Turn off display", "Display off", "display", Group::screen, false},
        {"Switch dark / light mode", "Dark mode", "circle.lefthalf.filled", Group::screen, false},
        {"Eye break now", "Eye break", "eye", Group::screen, false},
        {"Screenshot an area", "Screenshot area", "crop", Group::screenshot, true},
        {"Screenshot a window", "Screenshot window", "macwindow", Group::screenshot, true},
        {"Screenshot the whole screen", "Screenshot screen", "camera.viewfinder", Group::screenshot, true},
        {"Window to left half", "Window left", "rectangle.lefthalf.filled", Group::windows, true},
        {"Window to right half", "Window right", "rectangle.righthalf.filled", Group::windows, true},
        {"Fill the screen with window", "Fill screen", "rectangle.fill", Group::windows, true},
        {"Window overview", "Window overview", "rectangle.3.group", Group::windows, false},
        {"Show desktop", "Desktop", "menubar.dock.rectangle", Group::windows, false},
        {"Search / launcher", "Search", "magnifyingglass", Group::system, true},
        {"Lock screen", "Lock", "lock.fill", Group::system, true},
        {"Middle click", "Middle click", "computermouse.fill", Group::system, true},
        {"Keyboard shortcut…", "Shortcut", "command", Group::custom, true},
        {"Open an app…", "Open app", "app.badge", Group::custom, false},
        {"Open a website…", "Website", "globe", Group::custom, false},
        {"Run a script…", "Script", "square.stack.3d.up.fill", Group::custom, false},
    }};
};

} // namespace sorrelwick
