// SPDX-License-Identifier: GPL-3.0-or-later
#include "actions/SystemActions.h"

#include "actions/URL.h"
#include "core/Log.h"

#include <algorithm>
#include <cstdlib>

namespace sorrelwick {
namespace {

// Blanks as UTF-8 byte strings: space, tab, the no-break space and the Unicode space separators.
// Line breaks are left out so they survive trimming.
constexpr std::string_view blanks[] = {
    " ",      "\t",     "\u00A0", "\u1680", "\u2000", "\u2001", "\u2002", "\u2003", "\u2004",
    "\u2005", "\u2006", "\u2007", "\u2008", "\u2009", "\u200A", "\u202F", "\u205F", "\u3000",
};

/// The length of the blank (tab or space separator) that `text` starts or ends with, or 0.
std::size_t blankAt(std::string_view text, bool atEnd) {
    // Returns the byte length of the first matching entry, for example 3 for U+3000, so whole
    // characters are removed.
    for (std::string_view blank : blanks)
        if (atEnd ? text.ends_with(blank) : text.starts_with(blank)) return blank.size();
    return 0;
}

} // namespace

std::string SystemActions::normalizedURL(std::string_view text) {
    // Tabs and the space separators only: a line break inside the text is the user's and is kept.
    while (std::size_t n = blankAt(text, false))
        text.remove_prefix(n);
    while (std::size_t n = blankAt(text, true))
        text.remove_suffix(n);
    // Any "://" anywhere in the text counts as a scheme, and the text is kept as it is.
    if (text.find("://") != std::string_view::npos) return std::string(text);
    return "https://" + std::string(text);
}

namespace {

// Modifier sets for the screenshot and lock-screen presses; the clipboard variant adds control.
constexpr std::uint64_t commandShift = KeyCombo::commandFlag | KeyCombo::shiftFlag;
constexpr std::uint64_t controlCommandShift = commandShift | KeyCombo::controlFlag;
constexpr std::uint64_t controlCommand = KeyCombo::controlFlag | KeyCombo::commandFlag;
constexpr std::uint16_t key3 = 20, key4 = 21, keyQ = 12, keySpace = 49;
// The delay passed to `scheduler.after` before Space is pressed in window-screenshot mode.
constexpr double windowSelectionDelay = 0.3;

// Replaces every invalid UTF-8 sequence by U+FFFD, one per maximal invalid subpart.
std::string decodedUTF8(std::string_view in) {
    // Valid sequences are copied byte for byte, so the output is never shorter than the input;
    // this is why it reserves `in.size()`.
    std::string out;
    out.reserve(in.size());
    std::size_t i = 0;
    while (i < in.size()) {
        auto b = [&](std::size_t k) { return static_cast<unsigned char>(in[k]); };
        unsigned char c = b(i);
        std::size_t len = 0;
        unsigned char lo = 0x80, hi = 0xBF;
        // The lead byte fixes the length. `lo` and `hi` narrow the second byte's range to exclude
        // overlong forms (E0, F0), surrogates (ED) and code points above U+10FFFF (F4).
        if (c < 0x80)
            len = 1;
        else if (c >= 0xC2 && c <= 0xDF)
            len = 2;
        else if (c >= 0xE0 && c <= 0xEF) {
            len = 3;
            if (c == 0xE0) lo = 0xA0;
            if (c == 0xED) hi = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            len = 4;
            if (c == 0xF0) lo = 0x90;
            if (c == 0xF4) hi = 0x8F;
        }
        // Bytes 0x80–0xC1 and 0xF5–0xFF cannot start a sequence, so each becomes one U+FFFD.
        if (len == 0) {
            out += "\xEF\xBF\xBD";
            ++i;
            continue;
        }
        std::size_t n = 1;
        // The loop stops at the first out-of-range byte or at the end of the input. For example,
        // "\xE2\x82A" stops at 'A' with n = 2 and gives one U+FFFD, and 'A' is then read as a new
        // start.
        for (; n < len && i + n < in.size(); ++n) {
            unsigned char t = b(i + n);
            unsigned char l = n == 1 ? lo : 0x80, h = n == 1 ? hi : 0xBF;
            if (t < l || t > h) break;
        }
        if (n == len)
            out.append(in.substr(i, len));
        else
            out += "\xEF\xBF\xBD";
        // Skipping only the checked prefix means a byte that broke a sequence is examined again as
        // a lead byte.
        i += n;
    }
    return out;
}

} // namespace

template <>
SystemActions& Shared<SystemActions>::fallback() {
    Log::error("SystemActions used before the application installed it");
    std::abort();
}

void SystemActions::press(std::uint16_t keyCode, std::uint64_t flags) {
    // The down and up events carry the same flags.
    ports_.events.postKey(keyCode, true, flags);
    ports_.events.postKey(keyCode, false, flags);
}

void SystemActions::pressRecorded(const KeyCombo& combo) {
    ports_.events.postRecordedKey(combo.keyCode, true, combo.cgFlags());
    ports_.events.postRecordedKey(combo.keyCode, false, combo.cgFlags());
}

void SystemActions::screenshot(ScreenshotKind kind, bool toClipboard) {
    // A full screenshot uses `key3` and the other kinds use `key4`; copying to the clipboard adds
    // control to the flags.
    std::uint16_t key = kind == ScreenshotKind::full ? key3 : key4;
    press(key, toClipboard ? controlCommandShift : commandShift);
    // The delayed task captures `this`, so this object must outlive `windowSelectionDelay`.
    if (kind == ScreenshotKind::window) {
        // Space turns the area selection into window selection; nothing cancels it.
        ports_.scheduler.after(windowSelectionDelay, [this] { press(keySpace, 0); });
    }
}

void SystemActions::lockScreen() {
    press(keyQ, controlCommand);
}

void SystemActions::spotlight() {
    press(keySpace, KeyCombo::commandFlag);
}

void SystemActions::middleClick() {
    // Down and up are both posted at the pointer's current location, read once.
    Point at = ports_.events.pointerLocation();
    ports_.events.postMouse(EventPoster::otherMouseDown, at, EventPoster::centerButton);
    ports_.events.postMouse(EventPoster::otherMouseUp, at, EventPoster::centerButton);
}

bool SystemActions::openApp(const std::string& path) {
    // Only existence is checked; whether opening succeeds is not reported.
    if (!ports_.workspace.fileExists(path)) return false;
    ports_.workspace.openApplication(path);
    return true;
}

bool SystemActions::openURL(std::string_view text) {
    if (text.empty()) return false;
    std::string url = normalizedURL(text);
    if (!URL::parse(url)) return false;
    return ports_.workspace.openURL(url);
}

void SystemActions::missionControl() {
    ports_.workspace.openApplication(std::string(missionControlApp));
}

void SystemActions::showDesktop() {
    // Fire-and-forget through `run`; neither the exit status nor the output is read.
    run(missionControlTool, {"1"});
}

void SystemActions::sleepDisplay() {
    run(pmsetTool, {"displaysleepnow"});
}

void SystemActions::runShortcut(const std::string& name) {
    run(shortcutsTool, {"run", name});
}

std::vector<std::string> SystemActions::shortcutNames() {
    // Reads the tool's output for "list"; no output gives an empty list.
    auto output = ports_.processes.readOutput(std::string(shortcutsTool), {"list"});
    if (!output) return {};
    std::vector<std::string> names;
    // Invalid bytes are replaced first, so each name is valid UTF-8.
    std::string text = decodedUTF8(*output);
    std::string_view rest = text;
    // Splits on '\n' and drops empty lines: "a\n\nb\n" gives {"a", "b"}. A '\r' stays in the name,
    // and duplicates are kept.
    while (!rest.empty()) {
        auto nl = rest.find('\n');
        std::string_view line = rest.substr(0, nl);
        if (!line.empty()) names.emplace_back(line);
        if (nl == std::string_view::npos) break;
        rest.remove_prefix(nl + 1);
    }
    // Byte order of UTF-8 is code-point order.
    std::sort(names.begin(), names.end());
    return names;
}

void SystemActions::toggleDarkMode() {
    ScriptRunner& scripts = ports_.scripts;
    // Captures the runner reference rather than `this`; the runner must outlive the queued task.
    ports_.background.async([&scripts] { scripts.run(std::string(darkModeScript)); });
}

bool SystemActions::snap(Snap where) {
    auto app = ports_.workspace.frontmostApplication();
    if (!app) return false;
    auto window = ports_.windows.focusedWindow(*app);
    if (!window) return false;
    // An unreadable position or size counts as zero.
    Point position = ports_.windows.position(*window).value_or(Point{});
    Size size = ports_.windows.size(*window).value_or(Size{});

    auto screens = ports_.workspace.screens();
    // The y axis is flipped against the first screen's height. For example, position (100, 50),
    // size (800, 600) and h = 1080 give the centre (500, 730).
    double h = screens.empty() ? 0 : screens.front().frame.height();
    Point centre{position.x + 0.5 * size.width, h - (position.y + 0.5 * size.height)};

    std::optional<ScreenInfo> screen;
    // The first screen containing the centre wins; if none does, the main screen is used.
    for (const auto& s : screens) {
        if (s.frame.contains(centre)) {
            screen = s;
            break;
        }
    }
    if (!screen) screen = ports_.workspace.mainScreen();
    if (!screen) return false;

    const Rect& v = screen->visibleFrame;
    Rect r = v;
    // `fill` keeps the whole visible frame. With v = (0, 25, 1440, 875), left gives (0, 25, 720,
    // 875) and right gives (720, 25, 720, 875).
    if (where == Snap::left) r = Rect(v.minX(), v.minY(), 0.5 * v.width(), v.height());
    if (where == Snap::right) r = Rect(v.midX(), v.minY(), 0.5 * v.width(), v.height());

    // Flipped back: the window's y comes from the rectangle's top edge, `maxY`.
    Point targetPosition{r.minX(), h - r.maxY()};
    Size targetSize{r.width(), r.height()};
    // The size is set before and again after the move, so it is applied once more with the window
    // at its target position.
    ports_.windows.setSize(*window, targetSize);
    ports_.windows.setPosition(*window, targetPosition);
    ports_.windows.setSize(*window, targetSize);
    return true;
}

// The launch result is discarded.
void SystemActions::run(std::string_view path, std::vector<std::string> args) {
    // A tool that cannot be started is forgotten, like one that fails later.
    (void)ports_.processes.launch(std::string(path), args);
}

} // namespace sorrelwick
