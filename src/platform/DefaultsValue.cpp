// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/DefaultsValue.h"

#include "core/Trim.h"

#include <array>
#include <charconv>
#include <system_error>

namespace sorrelwick {

namespace {

// White space as the C locale has it.
constexpr std::string_view whiteSpace = " \t\n\r\f\v";

// Only the left side is lowered to ASCII lower case, so callers must pass the right side already
// in lower case.
bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] - 'A' + 'a') : a[i];
        if (x != b[i]) return false;
    }
    return true;
}

// Surrounding white space is dropped; then "true" or "yes" in any case, or exactly "1", counts as
// true. So " YES " is true, and "2" or "on" is false.
bool textIsTrue(std::string_view text) {
    text = trim(text, whiteSpace);
    return equalsIgnoringCase(text, "true") || equalsIgnoringCase(text, "yes") || text == "1";
}

// A leading '+' is stripped because from_chars rejects it. The whole text must parse, so "12abc"
// and out-of-range numbers both give 0.
std::int64_t textAsInteger(std::string_view text) {
    text = trim(text, whiteSpace);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    std::int64_t v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return 0;
    return v;
}

double textAsDouble(std::string_view text) {
    text = trim(text, whiteSpace);
    std::string_view digits = text;
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) digits.remove_prefix(1);
    // A decimal number only: from_chars would also take "inf" and "nan".
    if (digits.empty() || !(digits.front() == '.' || (digits.front() >= '0' && digits.front() <= '9')))
        return 0;
    // The sign was checked on the copy; here only '+' goes, since from_chars keeps '-' but rejects
    // '+'. "-1.5e2" gives -150.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    double v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size()) return 0;
    return v;
}

// Converts toward zero, so -2.7 gives -2. The range test is written negated so that NaN also fails
// it and gives 0, as does 1e19.
std::int64_t truncated(double d) {
    // 2^63 is exactly representable; anything at or beyond it (or NaN) does not fit.
    constexpr double limit = 9223372036854775808.0;
    if (!(d >= -limit && d < limit)) return 0;
    return static_cast<std::int64_t>(d);
}

// to_chars with no format writes the shortest text that reads back to the same double, for example
// 0.1 as "0.1".
std::string shortestText(double d) {
    std::array<char, 32> buf{};
    auto [end, ec] = std::to_chars(buf.data(), buf.data() + buf.size(), d);
    if (ec != std::errc()) return {};
    return std::string(buf.data(), end);
}

} // namespace

// Data, arrays and dictionaries always read as false.
bool DefaultsValue::boolValue() const {
    if (auto b = getIf<bool>()) return *b;
    if (auto i = getIf<std::int64_t>()) return *i != 0;
    if (auto d = getIf<double>()) return *d != 0;
    if (auto s = getIf<std::string>()) return textIsTrue(*s);
    return false;
}

std::int64_t DefaultsValue::integerValue() const {
    if (auto b = getIf<bool>()) return *b ? 1 : 0;
    if (auto i = getIf<std::int64_t>()) return *i;
    if (auto d = getIf<double>()) return truncated(*d);
    if (auto s = getIf<std::string>()) return textAsInteger(*s);
    return 0;
}

double DefaultsValue::doubleValue() const {
    if (auto b = getIf<bool>()) return *b ? 1.0 : 0.0;
    if (auto i = getIf<std::int64_t>()) return static_cast<double>(*i);
    if (auto d = getIf<double>()) return *d;
    if (auto s = getIf<std::string>()) return textAsDouble(*s);
    return 0;
}

// Booleans read as "1" and "0", which textIsTrue maps back to the same booleans.
std::optional<std::string> DefaultsValue::stringValue() const {
    if (auto b = getIf<bool>()) return *b ? "1" : "0";
    if (auto i = getIf<std::int64_t>()) return std::to_string(*i);
    if (auto d = getIf<double>()) return shortestText(*d);
    if (auto s = getIf<std::string>()) return *s;
    return std::nullopt;
}

// A string yields its bytes unchanged; numbers and booleans give no value.
std::optional<DefaultsData> DefaultsValue::dataValue() const {
    if (auto s = getIf<std::string>()) return DefaultsData(s->begin(), s->end());
    if (auto d = getIf<DefaultsData>()) return *d;
    return std::nullopt;
}

} // namespace sorrelwick
