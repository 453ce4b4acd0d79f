// SPDX-License-Identifier: GPL-3.0-or-later
#include "actions/GestureAction.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

using namespace sorrelwick;

namespace {

// Builds an action of the given kind with any subset of the four optional parameters, whether or
// not the kind uses them.
GestureAction make(ActionKind kind, std::optional<KeyCombo> shortcut = std::nullopt,
                   std::optional<std::string> appPath = std::nullopt,
                   std::optional<std::string> url = std::nullopt,
                   std::optional<std::string> shortcutName = std::nullopt) {
    GestureAction a(kind);
    a.shortcut = std::move(shortcut);
    a.appPath = std::move(appPath);
    a.url = std::move(url);
    a.shortcutName = std::move(shortcutName);
    return a;
}

} // namespace

// A default-constructed action equals a bare none action with every parameter absent; isSet is
// false only for none and ignores parameters.
TEST(GestureAction, FreshValuesAndIsSet) {
    GestureAction unassigned;
    EXPECT_EQ(unassigned, GestureAction(ActionKind::none));
    EXPECT_FALSE(unassigned.isSet());
    EXPECT_FALSE(unassigned.shortcut || unassigned.appPath || unassigned.url || unassigned.shortcutName);
    for (ActionKind kind : ActionKind::allCases())
        EXPECT_EQ(GestureAction(kind).isSet(), kind != ActionKind::none) << kind.rawValue();
    // Parameters do not make a `none` action set.
    EXPECT_FALSE(make(ActionKind::none, KeyCombo(1, 0, "S"), "/a.app").isSet());
}

// appName takes the last path component, ignoring a trailing slash, and drops only the text after
// its last dot; a leading or trailing dot leaves the name whole, and "/" and "" come back
// unchanged.
TEST(GestureAction, AppNameIsTheFileNameWithoutExtension) {
    struct Case {
        std::optional<std::string> path;
        std::optional<std::string> name;
    };
    const std::vector<Case> cases = {
        {std::nullopt, std::nullopt},
        {"/Applications/Safari.app", "Safari"},
        {"/Applications/Safari.app/", "Safari"},
        {"/usr/share/applications/org.gnome.Terminal.desktop", "org.gnome.Terminal"},
        {"/opt/My App/bin/run", "run"},
        {"Mail.app", "Mail"},
        {"/home/me/.hidden", ".hidden"},
        {"/home/me/trailing.", "trailing."},
        {"/", "/"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.value_or("<none>"));
        EXPECT_EQ(make(ActionKind::openApp, std::nullopt, c.path).appName(), c.name);
    }
}

// Each kind that takes a parameter builds its summary from it, or falls back to its "(not set)"
// text. Shortcuts are named from key code and flags, not from the stored display text: code 17
// with flags 0xC0000 reads Ctrl+Alt+T despite "stale". A URL shows only its host, after trimming
// blanks (U+00A0 and U+3000 included) and dropping the scheme, user, port and IPv6 brackets; a URL
// with an inner space or no host counts as not set.
TEST(GestureAction, SummaryByKind) {
    struct Case {
        const char* what;
        GestureAction action;
        std::string summary;
    };
    const std::vector<Case> cases = {
        {"shortcut set", make(ActionKind::keyboardShortcut, KeyCombo(0, 0x100000, "⌘A")), "Super+A"},
        {"shortcut shown from its keys, not its stored text",
         make(ActionKind::keyboardShortcut, KeyCombo(17, 0xC0000, "stale")), "Ctrl+Alt+T"},
        {"shortcut missing", make(ActionKind::keyboardShortcut), "Shortcut (not set)"},
        {"shortcut kind ignores other parameters",
         make(ActionKind::keyboardShortcut, std::nullopt, "/a.app", "x.org", "n"), "Shortcut (not set)"},
        {"app", make(ActionKind::openApp, std::nullopt, "/Applications/Safari.app"), "Open Safari"},
        {"app missing", make(ActionKind::openApp), "Open app (not set)"},
        {"bare host", make(ActionKind::openURL, std::nullopt, std::nullopt, "example.com"),
         "Open example.com"},
        {"blanks around",
         make(ActionKind::openURL, std::nullopt, std::nullopt, " \t\u00A0example.com/a?b#c\u3000 "),
         "Open example.com"},
        {"scheme, user and port",
         make(ActionKind::openURL, std::nullopt, std::nullopt, "http://me:pw@host.example:8080/x"),
         "Open host.example"},
        {"IPv6 literal", make(ActionKind::openURL, std::nullopt, std::nullopt, "http://[2001:db8::1]:80/"),
         "Open 2001:db8::1"},
        {"url missing", make(ActionKind::openURL), "Website (not set)"},
        {"url empty", make(ActionKind::openURL, std::nullopt, std::nullopt, ""), "Website (not set)"},
        {"url blank", make(ActionKind::openURL, std::nullopt, std::nullopt, "  "), "Website (not set)"},
        {"url with space", make(ActionKind::openURL, std::nullopt, std::nullopt, "my site.com"),
         "Website (not set)"},
        {"scheme without host", make(ActionKind::openURL, std::nullopt, std::nullopt, "file:///tmp/x"),
         "Website (not set)"},
        {"shortcut name", make(ActionKind::runShortcut, std::nullopt, std::nullopt, std::nullopt, "Morning"),
         "\u201CMorning\u201D"},
        {"empty shortcut name", make(ActionKind::runShortcut, std::nullopt, std::nullopt, std::nullopt, ""),
         "\u201C\u201D"},
        {"shortcut name missing", make(ActionKind::runShortcut), "Script (not set)"},
        {"none", make(ActionKind::none), "Nothing"},
        {"mute with a stray path", make(ActionKind::mute, std::nullopt, "/a.app"), "Mute"},
        {"screenshot", make(ActionKind::screenshotWindow), "Screenshot window"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.action.summary(), c.summary);
    }
    // Every other kind ignores its parameters and summarizes as its shortLabel.
    for (ActionKind kind : ActionKind::allCases()) {
        if (kind == ActionKind::keyboardShortcut || kind == ActionKind::openApp ||
            kind == ActionKind::openURL || kind == ActionKind::runShortcut)
            continue;
        EXPECT_EQ(GestureAction(kind).summary(), kind.shortLabel());
    }
}

// Equality compares the kind and all four parameters, and an absent parameter differs from an
// empty one.
TEST(GestureAction, EqualityAndHashCoverAllFiveFields) {
    // Each differs from the first in one field only, including an absent against an empty text.
    const std::vector<GestureAction> distinct = {
        make(ActionKind::mute),
        make(ActionKind::micMute),
        make(ActionKind::mute, KeyCombo(1, 0, "")),
        make(ActionKind::mute, KeyCombo(2, 0, "")),
        make(ActionKind::mute, std::nullopt, ""),
        make(ActionKind::mute, std::nullopt, "/Applications/Mail.app"),
        make(ActionKind::mute, std::nullopt, std::nullopt, ""),
        make(ActionKind::mute, std::nullopt, std::nullopt, std::nullopt, ""),
    };
    // Each pair is compared in both orders, and only the diagonal may be equal.
    for (std::size_t i = 0; i < distinct.size(); ++i)
        for (std::size_t j = 0; j < distinct.size(); ++j)
            EXPECT_EQ(distinct[i] == distinct[j], i == j) << i << "," << j;
    // A set size equal to the count shows that hashing and equality keep all eight apart; a copy
    // must hash the same as its source and be found in the set.
    std::unordered_set<GestureAction> set(distinct.begin(), distinct.end());
    EXPECT_EQ(set.size(), distinct.size());
    GestureAction copy = distinct[5];
    EXPECT_TRUE(set.contains(copy));
    EXPECT_EQ(std::hash<GestureAction>{}(copy), std::hash<GestureAction>{}(distinct[5]));
}
