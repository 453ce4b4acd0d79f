// SPDX-License-Identifier: GPL-3.0-or-later
#include "actions/KeyCombo.h"
#include "actions/TextCase.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

using namespace sorrelwick;

namespace {
// Modifier bits other than the four KeyCombo flags; the recording cases below expect fromEvent to
// drop every one of them.
constexpr std::uint64_t capsLock = 0x10000;
constexpr std::uint64_t numericPad = 0x200000;
constexpr std::uint64_t help = 0x400000;
constexpr std::uint64_t fn = 0x800000;
constexpr std::uint64_t deviceBits = 0x0120; // left-side Shift and Command device bits
} // namespace

// Each listed code gets its fixed name whatever the characters are: a real character, none at all,
// or an empty string. The exhaustive loop then checks that the table holds exactly these entries,
// because each of the other 65536 codes must give the upper-cased characters instead.
TEST(KeyCombo, KeyNameTableWinsOverCharacters) {
    struct Case {
        std::uint16_t keyCode;
        std::string name;
    };
    const std::vector<Case> table = {
        {36, "\u21A9"},  {48, "\u21E5"},  {49, "Space"},   {51, "\u232B"},  {53, "\u238B"},  {117, "\u2326"},
        {115, "\u2196"}, {119, "\u2198"}, {116, "\u21DE"}, {121, "\u21DF"}, {123, "\u2190"}, {124, "\u2192"},
        {125, "\u2193"}, {126, "\u2191"}, {122, "F1"},     {120, "F2"},     {99, "F3"},      {118, "F4"},
        {96, "F5"},      {97, "F6"},      {98, "F7"},      {100, "F8"},     {101, "F9"},     {109, "F10"},
        {103, "F11"},    {111, "F12"},
    };
    std::unordered_set<std::uint16_t> named;
    for (const Case& c : table) {
        SCOPED_TRACE(c.keyCode);
        named.insert(c.keyCode);
        EXPECT_EQ(KeyCombo::keyName(c.keyCode, "x"), c.name);
        EXPECT_EQ(KeyCombo::keyName(c.keyCode, std::nullopt), c.name);
        EXPECT_EQ(KeyCombo::keyName(c.keyCode, ""), c.name);
    }
    // Every other code falls back to the characters.
    for (unsigned code = 0; code <= 0xFFFF; ++code)
        if (!named.contains(static_cast<std::uint16_t>(code))) {
            // ASSERT rather than EXPECT, so one wrong code ends the test instead of logging
            // thousands of failures.
            ASSERT_EQ(KeyCombo::keyName(static_cast<std::uint16_t>(code), "q"), "Q") << code;
        }
}

// Code 0 is not in the name table, so the result comes from the characters alone. None gives "?",
// and an empty string stays empty. The rest are upper-cased by full Unicode mapping, so one letter
// may grow: "ß" becomes the two letters "SS", and "ΐ" becomes three code points. Characters
// without a capital, such as kana and emoji, pass unchanged.
TEST(KeyCombo, KeyNameFallsBackToUpperCasedCharacters) {
    struct Case {
        std::optional<std::string> characters;
        std::string name;
    };
    // The last three entries hold malformed UTF-8. The bad bytes are copied through untouched and
    // decoding resumes after them, so the "z" behind the surrogate bytes still becomes "Z".
    const std::vector<Case> cases = {
        {std::nullopt, "?"},
        {"", ""},
        {"a", "A"},
        {"Z", "Z"},
        {"1", "1"},
        {"-", "-"},
        {"é", "É"},
        {"ß", "SS"},
        {"ÿ", "Ÿ"},
        {"ł", "Ł"},
        {"ı", "I"},
        {"ő", "Ő"},
        {"ž", "Ž"},
        {"ơ", "Ơ"},
        {"ǆ", "Ǆ"},
        {"ạ", "Ạ"},
        {"ω", "Ω"},
        {"ς", "Σ"},
        {"ά", "Ά"},
        {"ώ", "Ώ"},
        {"ΐ", "\u0399\u0308\u0301"},
        {"ж", "Ж"},
        {"ё", "Ё"},
        {"ї", "Ї"},
        {"ґ", "Ґ"},
        {"ӏ", "Ӏ"},
        {"ab€c", "AB€C"},
        {"あ", "あ"},
        {"😀", "😀"},
        {std::string("\xC3"), std::string("\xC3")},                   // cut short
        {std::string("\xC0\xAF"), std::string("\xC0\xAF")},           // overlong
        {std::string("\xED\xA0\x80z"), std::string("\xED\xA0\x80Z")}, // surrogate
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.characters.value_or("<none>"));
        // An absent optional stays absent rather than becoming an empty view, so the "?" case is
        // really reached.
        std::optional<std::string_view> view;
        if (c.characters) view = *c.characters;
        EXPECT_EQ(KeyCombo::keyName(0, view), c.name);
    }
}

// Every lower-case letter of whole Latin, Greek and Cyrillic runs maps to its capital. "÷" sits
// among the Latin-1 letters but has no case, so it must come out unchanged in both strings.
TEST(KeyCombo, UpperCasingCoversWholeAlphabets) {
    struct Case {
        const char* lower;
        const char* upper;
    };
    const std::vector<Case> cases = {
        {"abcdefghijklmnopqrstuvwxyz", "ABCDEFGHIJKLMNOPQRSTUVWXYZ"},
        {"àáâãäåæçèéêëìíîïðñòóôõö÷øùúûüýþ", "ÀÁÂÃÄÅÆÇÈÉÊËÌÍÎÏÐÑÒÓÔÕÖ÷ØÙÚÛÜÝÞ"},
        {"αβγδεζηθικλμνξοπρστυφχψω", "ΑΒΓΔΕΖΗΘΙΚΛΜΝΞΟΠΡΣΤΥΦΧΨΩ"},
        {"абвгдежзийклмнопрстуфхцчшщъыьэюя", "АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ"},
        {"ѐёђѓєѕіїјљњћќѝўџ", "ЀЁЂЃЄЅІЇЈЉЊЋЌЍЎЏ"},
        {"āăąćĉċčďđēĕėęěĝğġģĥħĩīĭįĳĵķĺļľŀłńņňŋōŏőœŕŗřśŝşšţťŧũūŭůűųŵŷźżž",
         "ĀĂĄĆĈĊČĎĐĒĔĖĘĚĜĞĠĢĤĦĨĪĬĮĲĴĶĹĻĽĿŁŃŅŇŊŌŎŐŒŔŖŘŚŜŞŠŢŤŦŨŪŬŮŰŲŴŶŹŻŽ"},
        {"ǎǐǒǔǖǘǚǜ", "ǍǏǑǓǕǗǙǛ"},
        {"ảấầẩẫậắằẳẵặẹẻẽếềểễệỉịọỏốồổỗộớờởỡợụủứừửữựỳỵỷỹ", "ẢẤẦẨẪẬẮẰẲẴẶẸẺẼẾỀỂỄỆỈỊỌỎỐỒỔỖỘỚỜỞỠỢỤỦỨỪỬỮỰỲỴỶỸ"},
        {"ѡѣѥҁҋґғҕҗҙқҝҟҡңҥҧҩҫҭүұҳҵҷҹһҽҿӂӄӆӈӊӌӎӑӓӕӗәӛӝӟӡӣӥӧөӫӭӯӱӳӵӷӹ",
         "ѠѢѤҀҊҐҒҔҖҘҚҜҞҠҢҤҦҨҪҬҮҰҲҴҶҸҺҼҾӁӃӅӇӉӋӍӐӒӔӖӘӚӜӞӠӢӤӦӨӪӬӮӰӲӴӶӸ"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(upperCased(c.lower), c.upper);
        // Capitals stay as they are.
        EXPECT_EQ(upperCased(c.upper), c.upper);
    }
}

// fromEvent keeps only the command, shift, option and control bits, and writes their symbols in
// the fixed order ⌃⌥⇧⌘ before the key name. The expected flags give each bit: command 0x100000,
// shift 0x20000, option 0x80000 and control 0x40000. All four together make 0x1E0000, and even ~0
// collapses to that.
TEST(KeyCombo, RecordingKeepsFourModifiersInFixedOrder) {
    struct Case {
        const char* what;
        std::uint16_t keyCode;
        std::uint64_t modifiers;
        const char* characters; // null: the event has none
        KeyCombo expected;
    };
    const std::uint64_t all4 =
        KeyCombo::commandFlag | KeyCombo::shiftFlag | KeyCombo::optionFlag | KeyCombo::controlFlag;
    // For an unknown code the name is the upper-cased characters. An empty string therefore leaves
    // only the symbols, and missing characters give "?".
    const std::vector<Case> cases = {
        {"all four and A", 0, all4, "a", {0, 0x1E0000, "⌃⌥⇧⌘A"}},
        {"caps lock and fn leave no trace",
         0,
         capsLock | fn | KeyCombo::commandFlag,
         "a",
         {0, 0x100000, "⌘A"}},
        {"numeric pad, help and device bits dropped",
         125,
         numericPad | help | deviceBits | KeyCombo::shiftFlag | KeyCombo::commandFlag,
         "",
         {125, 0x120000, "⇧⌘↓"}},
        {"every bit set", 49, ~0ull, " ", {49, 0x1E0000, "⌃⌥⇧⌘Space"}},
        {"no modifiers", 36, 0, "\r", {36, 0, "↩"}},
        {"table wins over characters", 36, KeyCombo::controlFlag, "x", {36, 0x40000, "⌃↩"}},
        {"unknown key without characters", 200, KeyCombo::optionFlag, nullptr, {200, 0x80000, "⌥?"}},
        {"unknown key with empty characters",
         200,
         KeyCombo::optionFlag | KeyCombo::controlFlag,
         "",
         {200, 0xC0000, "⌃⌥"}},
        {"option and shift", 6, KeyCombo::shiftFlag | KeyCombo::optionFlag, "z", {6, 0xA0000, "⌥⇧Z"}},
        {"largest key code", 65535, 0, "ç", {65535, 0, "Ç"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Characters start absent and are set only when the case has some, so the null entries
        // test an event carrying no characters at all.
        KeyEvent event{c.keyCode, c.modifiers, std::nullopt};
        if (c.characters) event.charactersIgnoringModifiers = c.characters;
        KeyCombo k = KeyCombo::fromEvent(event);
        EXPECT_EQ(k.keyCode, c.expected.keyCode);
        EXPECT_EQ(k.flags, c.expected.flags);
        EXPECT_EQ(k.display, c.expected.display);
        // cgFlags must hand back exactly the stored flags.
        EXPECT_EQ(k.cgFlags(), c.expected.flags);
    }
}

// Unlike fromEvent, the constructor stores every flag bit as given. Equality and the hash both
// cover key code, flags and display, with display compared case-sensitively. So the four combos
// that differ from the first in one field each, plus the default one, all stay distinct in the
// set.
TEST(KeyCombo, BuiltFromFieldsKeepsEveryBitAndComparesAllFields) {
    KeyCombo k(6, 0xFFFF'FFFF'FFFF'FFFFull, "x");
    EXPECT_EQ(k.cgFlags(), 0xFFFF'FFFF'FFFF'FFFFull);
    const std::vector<KeyCombo> distinct = {
        {6, 0x100000, "Undo"}, {7, 0x100000, "Undo"}, {6, 0x120000, "Undo"}, {6, 0x100000, "undo"}, {}};
    std::unordered_set<KeyCombo> set(distinct.begin(), distinct.end());
    EXPECT_EQ(set.size(), distinct.size());
    EXPECT_TRUE(set.contains(KeyCombo(6, 0x100000, "Undo")));
    // Checks the full matrix: == must be false for every differing pair and true only on the
    // diagonal.
    for (std::size_t i = 0; i < distinct.size(); ++i)
        for (std::size_t j = 0; j < distinct.size(); ++j)
            EXPECT_EQ(distinct[i] == distinct[j], i == j) << i << "," << j;
}

// shownText names the modifiers Ctrl, Alt, Shift and Super in that order. It names known keys by
// key code, not by the stored display: code 18 shows "1" although its display says "!". Bits other
// than the four modifiers are ignored, so 0x60000 | 0x100 shows only Ctrl and Shift.
TEST(KeyCombo, ShownTextNamesKeysAsLinuxKeyboardsDo) {
    struct Case {
        const char* what;
        KeyCombo combo;
        std::string shown;
    };
    const std::uint64_t all4 =
        KeyCombo::commandFlag | KeyCombo::shiftFlag | KeyCombo::optionFlag | KeyCombo::controlFlag;
    const std::vector<Case> cases = {
        {"control and option with T", {17, 0xC0000, "⌃⌥T"}, "Ctrl+Alt+T"},
        {"command and space", {49, 0x100000, "⌘Space"}, "Super+Space"},
        {"all four in a fixed order", {0, all4, "⌃⌥⇧⌘A"}, "Ctrl+Alt+Shift+Super+A"},
        {"shift and option", {6, 0xA0000, "⌥⇧Z"}, "Alt+Shift+Z"},
        {"no modifiers", {122, 0, "F1"}, "F1"},
        {"special keys by their PC names", {36, 0x40000, "⌃↩"}, "Ctrl+Enter"},
        {"tab", {48, 0x40000, "⌃⇥"}, "Ctrl+Tab"},
        {"backspace", {51, 0, "⌫"}, "Backspace"},
        {"escape", {53, 0x20000, "⇧⎋"}, "Shift+Esc"},
        {"forward delete", {117, 0, "⌦"}, "Delete"},
        {"home and end", {115, 0, "↖"}, "Home"},
        {"page down", {121, 0x100000, "⌘⇟"}, "Super+Page Down"},
        {"arrows stay arrows", {123, 0x40000, "⌃←"}, "Ctrl+←"},
        {"a shifted digit is its key", {18, 0x20000, "⇧!"}, "Shift+1"},
        {"punctuation", {43, 0x40000, "⌃,"}, "Ctrl+,"},
        {"keypad", {76, 0, "\u2324"}, "Keypad Enter"},
        {"F13 and beyond", {105, 0, "F13"}, "F13"},
        // Other bits a combination may be built with are no modifier a user holds.
        {"stepper flags", {48, 0x60000 | 0x100, "Previous tab"}, "Ctrl+Shift+Tab"},
        // A key code this table does not know shows what the stored text names after its symbols.
        {"unknown code, stored name", {200, 0xC0000, "⌃⌥É"}, "Ctrl+Alt+É"},
        {"unknown code, stored name without symbols", {200, 0x40000, "Ins"}, "Ctrl+Ins"},
        {"unknown code, nothing stored", {200, 0x80000, ""}, "Alt+?"},
        {"unknown code, only symbols stored", {200, 0xC0000, "⌃⌥"}, "Ctrl+Alt+?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.combo.shownText(), c.shown);
    }
}

TEST(KeyCombo, RecordedCombinationsShowWithoutKeySymbols) {
    // Every key the recorder can hand over, with every modifier: the shown text names them in
    // words, and the stored display keeps its symbols.
    const std::uint64_t all4 =
        KeyCombo::commandFlag | KeyCombo::shiftFlag | KeyCombo::optionFlag | KeyCombo::controlFlag;
    // Each code is recorded with all four modifiers and the character "q".
    for (unsigned code = 0; code <= 130; ++code) {
        KeyCombo k = KeyCombo::fromEvent({static_cast<std::uint16_t>(code), all4, std::string("q")});
        const std::string shown = k.shownText();
        SCOPED_TRACE(shown);
        // rfind with start position 0 can only match at the front, so this is a starts-with test.
        EXPECT_EQ(shown.rfind("Ctrl+Alt+Shift+Super+", 0), 0u);
        for (const char* symbol : {"⌘", "⌥", "⌃", "⇧", "↩", "⇥", "⌫", "⎋", "⌦", "↖", "↘", "⇞", "⇟"})
            EXPECT_EQ(shown.find(symbol), std::string::npos) << code;
        EXPECT_EQ(k.display.rfind("⌃⌥⇧⌘", 0), 0u);
    }
    EXPECT_EQ(
        KeyCombo::fromEvent({17, KeyCombo::controlFlag | KeyCombo::optionFlag, std::string("t")}).shownText(),
        "Ctrl+Alt+T");
    EXPECT_EQ(KeyCombo::fromEvent({49, KeyCombo::commandFlag, std::string(" ")}).shownText(), "Super+Space");
}
