// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/Base64.h"
#include "core/Utf8.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>

using namespace sorrelwick;

namespace {

/// Whether the JSON writer takes `text` as a string as it is (what it would replace, it refuses).
bool jsonAccepts(const std::string& text) {
    using Json = nlohmann::json;
    Json j(text);
    return j.dump(-1, ' ', false, Json::error_handler_t::replace) ==
           j.dump(-1, ' ', false, Json::error_handler_t::ignore);
}

} // namespace

TEST(Utf8, TellsWellFormedTextFromOtherBytes) {
    const std::pair<const char*, bool> cases[] = {
        {"", true},
        {"plain ASCII", true},
        {"Grüße ⌘ 😀", true},
        {"/opt/caf\xe9/app", false}, // Latin-1 é
        {"\xff", false},
        {"\xc0\xaf", false},         // overlong "/"
        {"\xe0\x80\xaf", false},     // overlong, three bytes
        {"\xed\xa0\x80", false},     // surrogate U+D800
        {"\xf4\x90\x80\x80", false}, // above U+10FFFF
        {"\xf4\x8f\xbf\xbf", true},  // U+10FFFF
        {"\xe2\x8c", false},         // cut short
        {"a\x80", false},            // stray continuation byte
    };
    for (const auto& [text, valid] : cases)
        EXPECT_EQ(isUtf8(text), valid) << ::testing::PrintToString(std::string(text));
}

TEST(Utf8, AgreesWithTheJsonWriterOnEveryShortSequence) {
    // Every text called UTF-8 must be writable as a JSON string, and nothing else.
    std::string s;
    for (int a = 0x80; a < 0x100; ++a)
        for (int b = 0; b < 0x100; ++b) {
            s = {static_cast<char>(a), static_cast<char>(b)};
            ASSERT_EQ(isUtf8(s), jsonAccepts(s)) << std::hex << a << ' ' << b;
            for (int c : {0x00, 0x7f, 0x80, 0xbf, 0xc0}) {
                std::string three = s + static_cast<char>(c);
                ASSERT_EQ(isUtf8(three), jsonAccepts(three)) << std::hex << a << ' ' << b << ' ' << c;
                if (a >= 0xf0) {
                    std::string four = three + '\x80';
                    ASSERT_EQ(isUtf8(four), jsonAccepts(four)) << std::hex << a << ' ' << b << ' ' << c;
                }
            }
        }
}

TEST(Base64, RoundTripsAndRefusesWhatIsNotBase64) {
    const std::pair<std::string, std::string> known[] = {
        {"", ""}, {"a", "YQ=="}, {"ab", "YWI="}, {"abc", "YWJj"}, {"{}", "e30="}, {"\xff\xfe", "//4="},
    };
    for (const auto& [bytes, text] : known) {
        EXPECT_EQ(base64Encode(bytes), text);
        auto back = base64Decode(text);
        ASSERT_TRUE(back) << text;
        EXPECT_EQ(std::string(back->begin(), back->end()), bytes);
    }
    for (const char* bad : {"Y", "YQ=", "Y===", "YQ==YQ==", "YQ=a", "Y Q=", "****", "YQ\n="})
        EXPECT_FALSE(base64Decode(bad)) << bad;
}
