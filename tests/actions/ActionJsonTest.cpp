// SPDX-License-Identifier: GPL-3.0-or-later
#include "actions/ActionJson.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace sorrelwick;
using nlohmann::json;

namespace {

/// Values of every JSON type, including ones no parser produces (binary, NaN, discarded).
std::vector<json> oddValues() {
    // Covers null, both booleans, signed and unsigned integer extremes, a fraction, NaN, infinity,
    // empty and non-empty strings, arrays, an object, binary and a discarded value; callers filter
    // by type wherever one of these could be valid.
    std::vector<json> values = {
        json(),
        json(true),
        json(false),
        json(0),
        json(-1),
        json(std::numeric_limits<std::int64_t>::min()),
        json(std::numeric_limits<std::uint64_t>::max()),
        json(1.5),
        json(std::numeric_limits<double>::quiet_NaN()),
        json(std::numeric_limits<double>::infinity()),
        json(""),
        json("mute"),
        json::array(),
        json::array({"mute"}),
        json::object(),
        json::binary({1, 2, 3}),
        json(json::value_t::discarded),
    };
    // Each pass makes the previous value the single element of a new array, so after the loop the
    // value is nested 501 arrays deep.
    json deep = json::array();
    for (int i = 0; i < 500; ++i) // copied below; the deeper case is moved, never copied
        deep = json::array({std::move(deep)});
    values.push_back(std::move(deep));
    return values;
}

// Fills every optional parameter, even ones the kind does not use, so encoding and round trips see
// all five fields; the url keeps its surrounding spaces to show that text is stored untrimmed.
GestureAction withAll() {
    GestureAction a(ActionKind::openURL);
    // 0x120000 is 1179648 in decimal, the flags value that the expected JSON in
    // GestureActionWritesOnlyPresentParameters spells out.
    a.shortcut = KeyCombo(6, 0x120000, "⇧⌘Z");
    a.appPath = "/usr/share/applications/firefox.desktop";
    a.url = " example.com ";
    a.shortcutName = "Morning";
    return a;
}

} // namespace

// Each enum is written as the plain JSON string of its rawValue and read back to the same case;
// decoding is exact, so a case change, empty text, a trailing blank or a value of the other enum
// is rejected.
TEST(ActionJson, EnumsAreTheirRawStrings) {
    for (ActionKind kind : ActionKind::allCases()) {
        EXPECT_EQ(toJson(kind), json(std::string(kind.rawValue())));
        EXPECT_EQ(actionKindFromJson(toJson(kind)), kind);
    }
    for (SlideTarget target : SlideTarget::allCases()) {
        EXPECT_EQ(toJson(target), json(std::string(target.rawValue())));
        EXPECT_EQ(slideTargetFromJson(toJson(target)), target);
    }
    EXPECT_EQ(toJson(ActionKind::screenshotSelection).dump(), "\"screenshotSelection\"");
    EXPECT_EQ(toJson(SlideTarget::keyboardLight).dump(), "\"keyboardLight\"");
    for (const char* bad : {"Mute", "", "volume ", "Nothing", "off\n"}) {
        EXPECT_FALSE(actionKindFromJson(json(bad))) << bad;
    }
    EXPECT_FALSE(slideTargetFromJson(json("mute")));
    EXPECT_FALSE(actionKindFromJson(json("volume")));
    // Strings are skipped because "mute" is a real ActionKind; every other type must be rejected
    // rather than converted.
    for (const json& v : oddValues()) {
        if (v.is_string()) continue;
        EXPECT_FALSE(actionKindFromJson(v)) << v.type_name();
        EXPECT_FALSE(slideTargetFromJson(v)) << v.type_name();
    }
}

// Comparing parsed JSON ignores key order, while dump() writes keys sorted because the default
// json object is an ordered map, which is why the second check can compare exact text.
TEST(ActionJson, KeyComboWritesAllThreeFields) {
    json j = toJson(KeyCombo(48, 0x60000, "Previous tab"));
    EXPECT_EQ(j, json::parse(R"({"display":"Previous tab","flags":393216,"keyCode":48})"));
    // 65535 and the largest uint64 are the top of each field's range; the dumped digits show that
    // the full 64-bit flags value survived and that it reads back equal.
    json full = toJson(KeyCombo(65535, std::numeric_limits<std::uint64_t>::max(), ""));
    EXPECT_EQ(full.dump(), R"({"display":"","flags":18446744073709551615,"keyCode":65535})");
    EXPECT_EQ(keyComboFromJson(json::parse(full.dump())),
              KeyCombo(65535, std::numeric_limits<std::uint64_t>::max(), ""));
}

// keyCode must be a whole number from 0 to 65535 and flags a whole number from 0 to 2^64-1,
// written either as integers or as floats with no fraction; display must be a string; unknown keys
// are ignored; a missing or misnamed required key, or a document that is not an object, rejects.
TEST(ActionJson, KeyComboDecodingRules) {
    struct Case {
        const char* text;
        std::optional<KeyCombo> expected;
    };
    // Boundary floats: 6.5536e4 is 65536, one past the keyCode maximum; 1.179648e6 is 1179648,
    // that is 0x120000; 9.2233720368547758e18 is 2^63, the high bit alone; 1.8446744073709552e19
    // is 2^64 as a double, one past the flags maximum, the same as the integer
    // 18446744073709551616.
    const std::vector<Case> cases = {
        {R"({"keyCode":0,"flags":0,"display":"A"})", KeyCombo(0, 0, "A")},
        {R"({"display":"⌘A","flags":1048576,"keyCode":0,"extra":[1,{"x":null}]})",
         KeyCombo(0, 0x100000, "⌘A")},
        {R"({"keyCode":65535,"flags":18446744073709551615,"display":""})",
         KeyCombo(65535, 0xFFFFFFFFFFFFFFFFull, "")},
        {R"({"keyCode":-0,"flags":-0,"display":""})", KeyCombo(0, 0, "")},
        {R"({"keyCode":65536,"flags":0,"display":""})", std::nullopt},
        {R"({"keyCode":-1,"flags":0,"display":""})", std::nullopt},
        // A whole value counts however it is written; a fraction never does.
        {R"({"keyCode":12.0,"flags":0,"display":""})", KeyCombo(12, 0, "")},
        {R"({"keyCode":1e2,"flags":0,"display":""})", KeyCombo(100, 0, "")},
        {R"({"keyCode":1.2E+1,"flags":0,"display":""})", KeyCombo(12, 0, "")},
        {R"({"keyCode":100e-2,"flags":0,"display":""})", KeyCombo(1, 0, "")},
        {R"({"keyCode":65535.0,"flags":0,"display":""})", KeyCombo(65535, 0, "")},
        {R"({"keyCode":-0.0,"flags":0,"display":""})", KeyCombo(0, 0, "")},
        {R"({"keyCode":12.5,"flags":0,"display":""})", std::nullopt},
        {R"({"keyCode":0.5,"flags":0,"display":""})", std::nullopt},
        {R"({"keyCode":1e-1,"flags":0,"display":""})", std::nullopt},
        {R"({"keyCode":65535.5,"flags":0,"display":""})", std::nullopt},
        {R"({"keyCode":65536.0,"flags":0,"display":""})", std::nullopt},
        {R"({"keyCode":6.5536e4,"flags":0,"display":""})", std::nullopt},
        {R"({"keyCode":-1.0,"flags":0,"display":""})", std::nullopt},
        {R"({"keyCode":"12","flags":0,"display":""})", std::nullopt},
        {R"({"keyCode":true,"flags":0,"display":""})", std::nullopt},
        {R"({"keyCode":null,"flags":0,"display":""})", std::nullopt},
        {R"({"flags":0,"display":""})", std::nullopt},
        {R"({"keyCode":1,"flags":-1,"display":""})", std::nullopt},
        {R"({"keyCode":1,"flags":18446744073709551616,"display":""})", std::nullopt},
        {R"({"keyCode":1,"flags":1e30,"display":""})", std::nullopt},
        {R"({"keyCode":1,"flags":1.0,"display":""})", KeyCombo(1, 1, "")},
        {R"({"keyCode":1,"flags":1048576.0,"display":""})", KeyCombo(1, 0x100000, "")},
        {R"({"keyCode":1,"flags":1.179648e6,"display":""})", KeyCombo(1, 0x120000, "")},
        {R"({"keyCode":1,"flags":9.2233720368547758e18,"display":""})", KeyCombo(1, 0x8000000000000000, "")},
        {R"({"keyCode":1,"flags":1.8446744073709552e19,"display":""})", std::nullopt}, // 2^64
        {R"({"keyCode":1,"flags":1048576.5,"display":""})", std::nullopt},
        {R"({"keyCode":1,"flags":-1.0,"display":""})", std::nullopt},
        {R"({"keyCode":1,"flags":"0","display":""})", std::nullopt},
        {R"({"keyCode":1,"flags":null,"display":""})", std::nullopt},
        {R"({"keyCode":1,"display":""})", std::nullopt},
        {R"({"keyCode":1,"flags":0})", std::nullopt},
        {R"({"keyCode":1,"flags":0,"display":null})", std::nullopt},
        {R"({"keyCode":1,"flags":0,"display":5})", std::nullopt},
        {R"({"keyCode":1,"flags":0,"display":["A"]})", std::nullopt},
        {R"({"KeyCode":1,"flags":0,"display":""})", std::nullopt},
        {R"([1,0,""])", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(keyComboFromJson(json::parse(c.text)), c.expected);
    }
    // No odd value is an object, so each is rejected as a whole document.
    for (const json& v : oddValues())
        EXPECT_FALSE(keyComboFromJson(v)) << v.type_name();
    // Values built in code rather than parsed.
    EXPECT_EQ(keyComboFromJson(json{{"keyCode", 12.0}, {"flags", 262144.0}, {"display", ""}}),
              KeyCombo(12, 0x40000, ""));
    // These doubles are built in code and never pass through the parser: NaN, negative infinity,
    // 1e300 (far above either range) and 0.1 (a fraction) must all be rejected in both numeric
    // fields.
    for (double d : {std::nan(""), -std::numeric_limits<double>::infinity(), 1e300, 0.1}) {
        EXPECT_FALSE(keyComboFromJson(json{{"keyCode", d}, {"flags", 0}, {"display", ""}})) << d;
        EXPECT_FALSE(keyComboFromJson(json{{"keyCode", 1}, {"flags", d}, {"display", ""}})) << d;
    }
    // Each odd value is tried as keyCode and as flags; integer zero is skipped because it is a
    // valid keyCode.
    for (const json& code : oddValues()) {
        if (code.is_number_integer() && code.get<std::int64_t>() == 0) continue;
        json j = {{"keyCode", code}, {"flags", 0}, {"display", ""}};
        EXPECT_FALSE(keyComboFromJson(j)) << code.type_name();
        json f = {{"keyCode", 1}, {"flags", code}, {"display", ""}};
        // Any non-negative integer fits the 64-bit flags, including the largest uint64; for that
        // value get<int64_t> yields a negative number, so the is_number_unsigned check is what
        // admits it.
        if (code.is_number_unsigned() || (code.is_number_integer() && code.get<std::int64_t>() >= 0))
            EXPECT_TRUE(keyComboFromJson(f));
        else
            EXPECT_FALSE(keyComboFromJson(f)) << code.type_name();
    }
}

// Absent optionals are left out of the object rather than written as null, while present empty
// strings are written, so absent and empty stay distinct.
TEST(ActionJson, GestureActionWritesOnlyPresentParameters) {
    GestureAction bare(ActionKind::keyboardShortcut);
    EXPECT_EQ(toJson(bare).dump(), R"({"kind":"keyboardShortcut"})");

    GestureAction emptyTexts(ActionKind::runShortcut);
    emptyTexts.shortcutName = "";
    emptyTexts.appPath = "";
    EXPECT_EQ(toJson(emptyTexts), json::parse(R"({"kind":"runShortcut","shortcutName":"","appPath":""})"));

    json all = toJson(withAll());
    EXPECT_EQ(all, json::parse(R"({"kind":"openURL",
        "shortcut":{"keyCode":6,"flags":1179648,"display":"⇧⌘Z"},
        "appPath":"/usr/share/applications/firefox.desktop","url":" example.com ","shortcutName":"Morning"})"));
    // No null appears anywhere in the dumped text, not even inside the nested shortcut object.
    EXPECT_EQ(all.dump().find("null"), std::string::npos);
}

// Every kind alone, every parameter filled, a parameter the kind does not use, an empty url and
// non-UTF-8 texts must each survive dump and parse unchanged.
TEST(ActionJson, GestureActionRoundTrips) {
    std::vector<GestureAction> actions;
    for (ActionKind kind : ActionKind::allCases())
        actions.emplace_back(kind);
    actions.push_back(withAll());
    GestureAction strayPath(ActionKind::mute);
    strayPath.appPath = "/x.app";
    actions.push_back(strayPath);
    GestureAction emptyUrl(ActionKind::openURL);
    emptyUrl.url = "";
    actions.push_back(emptyUrl);
    // File names and other outside texts may hold any bytes.
    GestureAction notUtf8 = withAll();
    // dump() with nlohmann's default error handler throws on invalid UTF-8, so these cases pass
    // only if toJson writes such texts in a form dump accepts and gestureActionFromJson turns back
    // into the same bytes.
    notUtf8.appPath = "/opt/caf\xe9/app";
    notUtf8.url = "\xff";
    notUtf8.shortcutName = "a\x80-b";
    notUtf8.shortcut->display = "\xc0\xaf";
    actions.push_back(notUtf8);
    for (const GestureAction& a : actions) {
        SCOPED_TRACE(a.kind.rawValue());
        std::string text = toJson(a).dump();
        EXPECT_EQ(gestureActionFromJson(json::parse(text)), a) << text;
    }
}

// A null field counts as absent, unknown keys including a differently cased "Kind" are ignored,
// and key order does not matter. A text may also be an object whose only key is "$bytes" holding
// base64; an extra key, invalid base64, a non-string payload or a different key rejects. A missing
// or unknown kind, a field of the wrong type, or a shortcut that keyComboFromJson refuses rejects
// the whole action, even when the kind does not use that field.
TEST(ActionJson, GestureActionDecodingRules) {
    GestureAction mute(ActionKind::mute);
    GestureAction muteWithPath(ActionKind::mute);
    muteWithPath.appPath = "/a.app";
    GestureAction shortcut(ActionKind::keyboardShortcut);
    shortcut.shortcut = KeyCombo(0, 0x100000, "⌘A");
    GestureAction emptyName(ActionKind::runShortcut);
    emptyName.shortcutName = "";

    struct Case {
        const char* text;
        std::optional<GestureAction> expected;
    };
    const std::vector<Case> cases = {
        {R"({"kind":"mute"})", mute},
        {R"({"kind":"mute","url":null})", mute},
        {R"({"kind":"mute","shortcut":null,"appPath":null,"url":null,"shortcutName":null})", mute},
        {R"({"kind":"mute","appPath":"/a.app","other":{"deep":[1,2,3]},"Kind":"x"})", muteWithPath},
        {R"({"appPath":"/a.app","kind":"mute"})", muteWithPath},
        {R"({"kind":"keyboardShortcut","shortcut":{"keyCode":0,"flags":1048576,"display":"⌘A","x":1}})",
         shortcut},
        {R"({"kind":"runShortcut","shortcutName":""})", emptyName},
        {R"({"kind":"mute","appPath":{"$bytes":"L2EuYXBw"}})", muteWithPath},
        {R"({"kind":"keyboardShortcut","shortcut":{"keyCode":0,"flags":1048576,"display":{"$bytes":"4oyYQQ=="}}})",
         shortcut},
        {R"({"kind":"mute","appPath":{"$bytes":"L2EuYXBw","more":1}})", std::nullopt},
        {R"({"kind":"mute","appPath":{"$bytes":"not base64"}})", std::nullopt},
        {R"({"kind":"mute","appPath":{"$bytes":5}})", std::nullopt},
        {R"({"kind":"mute","appPath":{"$data":"L2EuYXBw"}})", std::nullopt},
        {R"({})", std::nullopt},
        {R"({"kind":null})", std::nullopt},
        {R"({"kind":"Mute"})", std::nullopt},
        {R"({"kind":"volume"})", std::nullopt},
        {R"({"kind":3})", std::nullopt},
        {R"({"kind":["mute"]})", std::nullopt},
        {R"({"kind":{"raw":"mute"}})", std::nullopt},
        {R"({"url":"x.org"})", std::nullopt},
        {R"({"kind":"mute","url":5})", std::nullopt},
        {R"({"kind":"mute","url":false})", std::nullopt},
        {R"({"kind":"mute","url":["x.org"]})", std::nullopt},
        {R"({"kind":"mute","appPath":{}})", std::nullopt},
        {R"({"kind":"mute","shortcutName":1.5})", std::nullopt},
        {R"({"kind":"mute","shortcut":"⌘A"})", std::nullopt},
        {R"({"kind":"mute","shortcut":{}})", std::nullopt},
        {R"({"kind":"mute","shortcut":{"keyCode":70000,"flags":0,"display":""}})", std::nullopt},
        {R"({"kind":"mute","shortcut":{"keyCode":1,"flags":0}})", std::nullopt},
        {R"({"kind":"mute","shortcut":[]})", std::nullopt},
        {R"("mute")", std::nullopt},
        {R"([{"kind":"mute"}])", std::nullopt},
        {R"(null)", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(gestureActionFromJson(json::parse(c.text)), c.expected);
    }
}

// Every odd value must be rejected as a whole document and, placed in each field, decoded without
// throwing; the expected acceptance is worked out per key below.
TEST(ActionJson, DecodersNeverThrowOnOddValues) {
    std::vector<json> values = oddValues();
    for (const json& v : values) {
        SCOPED_TRACE(v.type_name());
        EXPECT_FALSE(gestureActionFromJson(v));
        // Every field slot filled with every odd value.
        for (const char* key : {"kind", "shortcut", "appPath", "url", "shortcutName"}) {
            json object = {{"kind", "mute"}};
            object[key] = v;
            // Expected result: kind accepts only the string "mute", shortcut accepts only null,
            // and the three text fields accept null or any string, including empty.
            bool accepted = v.is_null() && std::string(key) != "kind";
            if (std::string(key) == "kind") accepted = v.is_string() && v == "mute";
            if (std::string(key) != "kind" && std::string(key) != "shortcut") accepted |= v.is_string();
            EXPECT_EQ(gestureActionFromJson(object).has_value(), accepted) << key;
            // Only the absence of exceptions is checked here; the odd value replaces keyCode on
            // the kind pass and display on every other pass.
            json shortcut = {{"keyCode", 1}, {"flags", 0}, {"display", ""}};
            shortcut[key == std::string("kind") ? "keyCode" : "display"] = v;
            EXPECT_NO_THROW(keyComboFromJson(shortcut));
        }
    }
    // A deeply nested document under an ignored key and as the shortcut.
    std::string deep =
        R"({"kind":"mute","extra":)" + std::string(100000, '[') + std::string(100000, ']') + "}";
    // With exceptions off, a failed parse returns a discarded value, which the assert rules out
    // before decoding.
    auto parsed = json::parse(deep, nullptr, false);
    ASSERT_FALSE(parsed.is_discarded());
    // The extra key is ignored, so this depth has no effect on the decoded action.
    EXPECT_EQ(gestureActionFromJson(parsed), GestureAction(ActionKind::mute));
    // Moved, not copied: copying a document this deep would itself overflow the stack.
    parsed["shortcut"] = std::move(parsed["extra"]);
    // As the shortcut, the deep array is not an object, so the whole action is rejected.
    EXPECT_FALSE(gestureActionFromJson(parsed));
}
