// SPDX-License-Identifier: GPL-3.0-or-later
#include "diagnostics/SnapshotTable.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace sorrelwick {

namespace {

using Picture = SnapshotTable::Picture;
using C = SnapshotTable::Content;
using B = SnapshotTable::Background;

Picture plain(std::string_view name, C content, B background) {
    // The base every picture starts from: no fixed size, the gestures tab, the right zone selected
    // and no HUD request.
    Picture p{name, content, std::nullopt, background, SettingsTab::gestures, PadZone::right(), std::nullopt};
    return p;
}

Picture settings(std::string_view name, SettingsTab tab, PadZone selection) {
    Picture p = plain(name, C::settings, B::window);
    p.size = SnapshotTable::settingsSize;
    p.tab = tab;
    p.selection = selection;
    return p;
}

Picture hud(std::string_view name, Size size, HUDKind request) {
    Picture p = plain(name, C::hud, B::hudGray);
    p.size = size;
    p.hud = std::move(request);
    return p;
}

} // namespace

const std::vector<SnapshotTable::Picture>& SnapshotTable::pictures() {
    // Built once on first call; `find` and the callers keep pointers and views into this vector,
    // so it must not be rebuilt or changed.
    static const std::vector<Picture> table{
        plain("settings", C::window, B::windowOwn),
        plain("onboarding", C::window, B::windowOwn),
        settings("settings-corner", SettingsTab::gestures, PadZone::corner(Corner::topRight)),
        settings("settings-bottom", SettingsTab::gestures, PadZone::bottom()),
        settings("settings-feel", SettingsTab::feel, PadZone::right()),
        // The left edge's swipe-in zone, not the three-finger one.
        settings("settings-fingers", SettingsTab::gestures, PadZone::swipeIn(PadEdge::left)),
        settings("settings-general", SettingsTab::general, PadZone::right()),
        settings("settings-eyes", SettingsTab::eyes, PadZone::right()),
        plain("editor-custom", C::editorCustom, B::window),
        plain("menu-gestures", C::menuGestures, B::window),
        plain("menu", C::menu, B::window),
        hud("hud-level", Size{64, 240}, HUDKind::level(EdgeControl::volume, 0.62f, false, true, true)),
        hud("hud-media", Size{240, 64}, HUDKind::media("forward.fill", "Next track", "")),
        hud("hud-keyboard", Size{260, 56}, HUDKind::level(EdgeControl::keyboard, 0.7f, false, false, false)),
    };
    return table;
}

const std::vector<std::string_view>& SnapshotTable::buildOrder() {
    // Holds all pictures except "settings" and "onboarding", which use real windows and build no
    // view; "menu" comes first.
    static const std::vector<std::string_view> order{"menu",          "hud-level",        "hud-media",
                                                     "hud-keyboard",  "settings-corner",  "settings-bottom",
                                                     "settings-feel", "settings-fingers", "settings-general",
                                                     "settings-eyes", "editor-custom",    "menu-gestures"};
    return order;
}

const std::vector<std::string_view>& SnapshotTable::windowOrder() {
    // Holds the same names as `buildOrder` without "menu", whose window is made right after its
    // view.
    static const std::vector<std::string_view> order{"hud-level",        "hud-media",        "hud-keyboard",
                                                     "settings-corner",  "settings-bottom",  "settings-feel",
                                                     "settings-fingers", "settings-general", "settings-eyes",
                                                     "editor-custom",    "menu-gestures"};
    return order;
}

const SnapshotTable::Picture* SnapshotTable::find(std::string_view name) {
    // Linear search returning the first picture with this name; an unknown name gives nullptr.
    for (const Picture& p : pictures())
        if (p.name == name) return &p;
    return nullptr;
}

std::vector<GestureAction> SnapshotTable::editorActions() {
    GestureAction shortcut(ActionKind::keyboardShortcut);
    shortcut.shortcut = KeyCombo(17, 0x120000, "\u21e7\u2318T");
    GestureAction app(ActionKind::openApp);
    app.appPath = "/System/Applications/Calendar.app";
    GestureAction site(ActionKind::openURL);
    site.url = "example.com";
    GestureAction focus(ActionKind::runShortcut);
    focus.shortcutName = "Start focus";
    // The order here is the top-to-bottom order of the editors in the "editor-custom" column.
    return {shortcut, app, site, focus};
}

std::optional<double> SnapshotTable::scale(const char* variable) {
    if (!variable) return std::nullopt;
    // The whole string must be one number: `from_chars` reads from here to `end`.
    const char* end = variable + std::strlen(variable);
    double value = 0;
    const auto [rest, error] = std::from_chars(variable, end, value);
    // Rejects a parse error, trailing text such as "2x" (rest stops before 'x'), and an empty
    // value.
    if (error != std::errc() || rest != end || variable == end) return std::nullopt;
    // `from_chars` accepts "inf" and "nan", so those are caught here; "0", "-1" and "5" are also
    // refused, while "2.5" returns 2.5.
    if (!std::isfinite(value) || value <= 0 || value > maxScale) return std::nullopt;
    return value;
}

std::pair<int, int> SnapshotTable::pixelSize(Size points, double scale) {
    // Sizes no bitmap can have come out as 0, which makes no bitmap.
    auto cut = [](double v) {
        // Cuts toward zero: 780 points at 1.5 gives 1170, and 64 at 1.33 gives 85.12, so 85.
        v = std::trunc(v);
        // A NaN fails both comparisons and a negative fails the first, so both become 0, as does
        // anything from 2^30 up.
        return v >= 0 && v < 1 << 30 ? static_cast<int>(v) : 0;
    };
    // Width and height are cut separately, so one can be 0 while the other is not.
    return {cut(points.width * scale), cut(points.height * scale)};
}

} // namespace sorrelwick
