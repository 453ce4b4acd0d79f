// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/DefaultsValue.h"
#include "platform/MemoryDefaultsStore.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace sorrelwick;

namespace {

// Copies the characters of s into DefaultsData, so a text row and a data row can hold the same
// characters. bytes("") gives empty data.
DefaultsData bytes(std::string_view s) {
    return DefaultsData(s.begin(), s.end());
}

// One expected result per typed reader. std::nullopt for asText or asData means that reader gives
// nothing for the stored type.
struct Conversion {
    const char* name;
    DefaultsValue value;
    bool asBool;
    std::int64_t asInteger;
    double asDouble;
    std::optional<std::string> asText;
    std::optional<DefaultsData> asData;
};

// One row per stored value: what each typed reader gives for it.
const Conversion conversions[] = {
    {"true", true, true, 1, 1.0, "1", std::nullopt},
    {"false", false, false, 0, 0.0, "0", std::nullopt},
    {"integer", 42, true, 42, 42.0, "42", std::nullopt},
    {"negative integer", -7, true, -7, -7.0, "-7", std::nullopt},
    {"zero", 0, false, 0, 0.0, "0", std::nullopt},
    {"double", 2.75, true, 2, 2.75, "2.75", std::nullopt},
    {"negative double truncates toward zero", -2.75, true, -2, -2.75, "-2.75", std::nullopt},
    {"tenth keeps its shortest text", 0.05, true, 0, 0.05, "0.05", std::nullopt},
    {"whole double", 20.0, true, 20, 20.0, "20", std::nullopt},
    {"double zero", 0.0, false, 0, 0.0, "0", std::nullopt},
    {"double out of integer range", 1e300, true, 0, 1e300, "1e+300", std::nullopt},
    {"double just below 2^63", 9223372036854774784.0, true, 9223372036854774784, 9223372036854774784.0,
     "9223372036854774784", std::nullopt},
    {"double at 2^63", 9223372036854775808.0, true, 0, 9223372036854775808.0, "9223372036854775808",
     std::nullopt},
    {"text true", "true", true, 0, 0.0, "true", bytes("true")},
    {"text YES trimmed", "  YES\n", true, 0, 0.0, "  YES\n", bytes("  YES\n")},
    {"text 1", "1", true, 1, 1.0, "1", bytes("1")},
    {"text TrUe", "TrUe", true, 0, 0.0, "TrUe", bytes("TrUe")},
    {"text no", "no", false, 0, 0.0, "no", bytes("no")},
    {"text 2 is not true", "2", false, 2, 2.0, "2", bytes("2")},
    {"text with spaces", " 17 ", false, 17, 17.0, " 17 ", bytes(" 17 ")},
    {"text signed", "-17", false, -17, -17.0, "-17", bytes("-17")},
    {"text plus", "+5", false, 5, 5.0, "+5", bytes("+5")},
    {"text decimal", "2.5", false, 0, 2.5, "2.5", bytes("2.5")},
    {"text exponent", "1e3", false, 0, 1000.0, "1e3", bytes("1e3")},
    {"text leading dot", ".5", false, 0, 0.5, ".5", bytes(".5")},
    {"text not a number", "12abc", false, 0, 0.0, "12abc", bytes("12abc")},
    {"text inf is no number", "inf", false, 0, 0.0, "inf", bytes("inf")},
    {"text nan is no number", "nan", false, 0, 0.0, "nan", bytes("nan")},
    {"text integer overflow", "99999999999999999999", false, 0, 1e20, "99999999999999999999",
     bytes("99999999999999999999")},
    {"empty text", "", false, 0, 0.0, "", bytes("")},
    {"text UTF-8", "Grüße", false, 0, 0.0, "Grüße", bytes("Grüße")},
    {"data", bytes("abc"), false, 0, 0.0, std::nullopt, bytes("abc")},
    {"data of digits is still data", bytes("1"), false, 0, 0.0, std::nullopt, bytes("1")},
    {"array", DefaultsArray{1, 2}, false, 0, 0.0, std::nullopt, std::nullopt},
    {"dictionary", DefaultsDictionary{{"a", true}}, false, 0, 0.0, std::nullopt, std::nullopt},
};

} // namespace

// Rows worth tracing: 2.75 gives 2 and -2.75 gives -2, so conversion truncates toward zero. 1e300
// and 2^63 give 0, while the largest double below 2^63 converts exactly. Text " 17 " reads as 17,
// but "12abc", "inf" and "nan" give 0. "99999999999999999999" gives integer 0 but double 1e20. "
// YES\n" and "TrUe" are true, while "2" is false.
TEST(DefaultsValue, TypedReadersConvertLikeAUserDefaultsStore) {
    for (const auto& c : conversions) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.value.boolValue(), c.asBool);
        EXPECT_EQ(c.value.integerValue(), c.asInteger);
        // EXPECT_DOUBLE_EQ allows a few units in the last place, so rows such as 0.05 compare by
        // value.
        EXPECT_DOUBLE_EQ(c.value.doubleValue(), c.asDouble);
        EXPECT_EQ(c.value.stringValue(), c.asText);
        EXPECT_EQ(c.value.dataValue(), c.asData);
    }
}

// NaN and both infinities give 0. -2^63 is exactly representable as an int64, so it converts to
// the minimum, unlike +2^63, which gives 0 in the table.
TEST(DefaultsValue, NonFiniteDoublesDoNotBecomeIntegers) {
    for (double d : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                     -std::numeric_limits<double>::infinity()})
        EXPECT_EQ(DefaultsValue(d).integerValue(), 0) << d;
    EXPECT_EQ(DefaultsValue(-9223372036854775808.0).integerValue(), std::numeric_limits<std::int64_t>::min());
}

// Equality compares the stored type as well as the value, so 1 and 1.0, and text and data with the
// same bytes, differ.
TEST(DefaultsValue, KeepsTheStoredTypeApart) {
    // A boolean true and the integer 1 read alike but are different stored values.
    EXPECT_NE(DefaultsValue(true), DefaultsValue(1));
    EXPECT_NE(DefaultsValue("abc"), DefaultsValue(bytes("abc")));
    EXPECT_NE(DefaultsValue(1), DefaultsValue(1.0));
    EXPECT_TRUE(DefaultsValue(true).holds<bool>());
    EXPECT_TRUE(DefaultsValue("x").holds<std::string>());
}

// Registered defaults answer reads but are not stored values: hasValue stays false and stored()
// stays empty. set overrides a default, and remove falls back to it.
TEST(MemoryDefaultsStore, RegisteredDefaultsAnswerOnlyForKeysWithoutAValue) {
    MemoryDefaultsStore store;
    store.registerDefaults({{"a", true}, {"n", 20}});
    EXPECT_TRUE(store.boolean("a"));
    EXPECT_EQ(store.integer("n"), 20);
    EXPECT_FALSE(store.hasValue("a"));
    EXPECT_TRUE(store.stored().empty());

    store.set("a", false);
    EXPECT_FALSE(store.boolean("a"));
    EXPECT_TRUE(store.hasValue("a"));

    store.remove("a");
    EXPECT_TRUE(store.boolean("a"));
    EXPECT_FALSE(store.hasValue("a"));

    // Registering again replaces the default key by key.
    store.registerDefaults({{"n", 5}});
    // Registering only "n" leaves the default for "a" in place.
    EXPECT_EQ(store.integer("n"), 5);
    EXPECT_TRUE(store.boolean("a"));

    // A key with neither value nor default reads as false, 0 or std::nullopt, depending on the
    // reader.
    EXPECT_FALSE(store.object("missing"));
    EXPECT_FALSE(store.boolean("missing"));
    EXPECT_EQ(store.integer("missing"), 0);
    EXPECT_EQ(store.text("missing"), std::nullopt);
    EXPECT_EQ(store.data("missing"), std::nullopt);
}
