// SPDX-License-Identifier: GPL-3.0-or-later
#include "actions/TextCase.h"

#include <cstdint>
#include <optional>

namespace sorrelwick {
namespace {

/// Decodes one well-formed UTF-8 sequence at the front of `text`; no value for a malformed one.
std::optional<char32_t> decode(std::string_view text, std::size_t& length) {
    // Bytes are read as unsigned so the lead-byte masks compare correctly. The caller must pass
    // non-empty text, because byte(0) is read before any size check.
    auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
    const std::uint8_t b0 = byte(0);
    if (b0 < 0x80) {
        length = 1;
        return b0;
    }
    std::size_t n;
    char32_t cp;
    char32_t min;
    // The lead byte's high bits give the sequence length and its low bits start the code point.
    // min is the smallest value that length may encode. Continuation bytes and lead bytes from
    // 0xF8 up fall to the else branch.
    if ((b0 & 0xE0) == 0xC0) {
        n = 2, cp = b0 & 0x1F, min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        n = 3, cp = b0 & 0x0F, min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        n = 4, cp = b0 & 0x07, min = 0x10000;
    } else {
        return std::nullopt;
    }
    // A sequence cut off by the end of the text fails rather than reading past it.
    if (text.size() < n) return std::nullopt;
    for (std::size_t i = 1; i < n; ++i) {
        if ((byte(i) & 0xC0) != 0x80) return std::nullopt;
        // Each continuation byte adds six bits: 0xC3 0xA9 gives (0x03 << 6) | 0x29 = 0xE9.
        cp = (cp << 6) | (byte(i) & 0x3F);
    }
    // Rejects overlong forms (0xC0 0x80 yields 0, under min 0x80), values past the Unicode range
    // and surrogates. On failure, length is left untouched.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
    length = n;
    return cp;
}

// Writes one to four UTF-8 bytes chosen by magnitude, with no range check of its own. The callers
// here pass decoded values or values taken from the tables.
void encode(char32_t cp, std::string& out) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Parity is what decides the direction of the run rules in simpleUpper.
bool odd(char32_t cp) {
    return cp & 1;
}

/// Lower-case letters whose capital follows no run pattern.
struct Pair {
    char32_t lower, upper;
};
// This table is searched linearly before any range rule in simpleUpper, so an entry here overrides
// a run that would otherwise cover it.
constexpr Pair irregular[] = {
    {0x00B5, 0x039C}, {0x00FF, 0x0178}, {0x0131, 0x0049}, {0x017F, 0x0053}, {0x0180, 0x0243},
    {0x0183, 0x0182}, {0x0185, 0x0184}, {0x0188, 0x0187}, {0x018C, 0x018B}, {0x0192, 0x0191},
    {0x0195, 0x01F6}, {0x0199, 0x0198}, {0x019A, 0x023D}, {0x019E, 0x0220}, {0x01A1, 0x01A0},
    {0x01A3, 0x01A2}, {0x01A5, 0x01A4}, {0x01A8, 0x01A7}, {0x01AD, 0x01AC}, {0x01B0, 0x01AF},
    {0x01B4, 0x01B3}, {0x01B6, 0x01B5}, {0x01B9, 0x01B8}, {0x01BD, 0x01BC}, {0x01BF, 0x01F7},
    {0x01C5, 0x01C4}, {0x01C6, 0x01C4}, {0x01C8, 0x01C7}, {0x01C9, 0x01C7}, {0x01CB, 0x01CA},
    {0x01CC, 0x01CA}, {0x01DD, 0x018E}, {0x01F2, 0x01F1}, {0x01F3, 0x01F1}, {0x01F5, 0x01F4},
    {0x023C, 0x023B}, {0x0242, 0x0241}, {0x0345, 0x0399}, {0x0371, 0x0370}, {0x0373, 0x0372},
    {0x0377, 0x0376}, {0x037B, 0x03FD}, {0x037C, 0x03FE}, {0x037D, 0x03FF}, {0x03AC, 0x0386},
    {0x03C2, 0x03A3}, {0x03CC, 0x038C}, {0x03CD, 0x038E}, {0x03CE, 0x038F}, {0x03D0, 0x0392},
    {0x03D1, 0x0398}, {0x03D5, 0x03A6}, {0x03D6, 0x03A0}, {0x03D7, 0x03CF}, {0x03F0, 0x039A},
    {0x03F1, 0x03A1}, {0x03F2, 0x03F9}, {0x03F3, 0x037F}, {0x03F5, 0x0395}, {0x03F8, 0x03F7},
    {0x03FB, 0x03FA}, {0x04CF, 0x04C0}, {0x1E9B, 0x1E60},
};

/// The single capital of `cp`, or `cp` itself when it has none here.
char32_t simpleUpper(char32_t cp) {
    for (const Pair& p : irregular)
        if (p.lower == cp) return p.upper;
    auto in = [cp](char32_t from, char32_t to) { return cp >= from && cp <= to; };
    if (in('a', 'z')) return cp - 0x20;
    // Latin-1 small letters shift by 0x20 as ASCII ones do, and 0xF7 inside that range is
    // excluded.
    if (in(0xE0, 0xFE) && cp != 0xF7) return cp - 0x20;
    // Runs of capital/small pairs: where the capital sits on an even code point, the small letter
    // is the odd one after it, and the other way round.
    if (in(0x0100, 0x012F) || in(0x0132, 0x0137) || in(0x014A, 0x0177) || in(0x01DE, 0x01EF) ||
        in(0x01F8, 0x021F) || in(0x0222, 0x0233) || in(0x0246, 0x024F) || in(0x03D8, 0x03EF) ||
        in(0x0460, 0x0481) || in(0x048A, 0x04BF) || in(0x04D0, 0x052F) || in(0x1E00, 0x1E95) ||
        in(0x1EA0, 0x1EFF))
        return odd(cp) ? cp - 1 : cp;
    // These runs have the opposite parity: 0x013A maps to 0x0139, while odd 0x0139 stays as it is.
    if (in(0x0139, 0x0148) || in(0x0179, 0x017E) || in(0x01CD, 0x01DC) || in(0x04C1, 0x04CE))
        return odd(cp) ? cp : cp - 1;
    // Whole blocks move by a fixed offset, so 0x0430 minus 0x20 gives 0x0410. Code points outside
    // every rule come back unchanged.
    if (in(0x03AD, 0x03AF)) return cp - 0x25;
    if (in(0x03B1, 0x03CB)) return cp - 0x20;
    if (in(0x0430, 0x044F)) return cp - 0x20;
    if (in(0x0450, 0x045F)) return cp - 0x50;
    return cp;
}

/// Capitals that are more than one character.
std::optional<std::u32string_view> fullUpper(char32_t cp) {
    // upperCased checks this before simpleUpper, so these expansions win. Each view points at a
    // string literal, which lives for the whole program.
    switch (cp) {
    case 0x00DF:
        return U"SS";
    case 0x0149:
        return U"\u02BCN";
    case 0x01F0:
        return U"J\u030C";
    case 0x0390:
        return U"\u0399\u0308\u0301";
    case 0x03B0:
        return U"\u03A5\u0308\u0301";
    case 0x1E96:
        return U"H\u0331";
    case 0x1E97:
        return U"T\u0308";
    case 0x1E98:
        return U"W\u030A";
    case 0x1E99:
        return U"Y\u030A";
    case 0x1E9A:
        return U"A\u02BE";
    default:
        return std::nullopt;
    }
}

} // namespace

// Walks the text one sequence at a time. Malformed bytes are copied as they are, multi-character
// capitals are written in full, and every other code point goes through simpleUpper.
std::string upperCased(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    while (!text.empty()) {
        // Preset to 1 because decode leaves length unset on failure, so a malformed byte is copied
        // and skipped one byte at a time.
        std::size_t length = 1;
        std::optional<char32_t> cp = decode(text, length);
        if (!cp) {
            out += text.front();
        } else if (auto many = fullUpper(*cp)) {
            for (char32_t c : *many)
                encode(c, out);
        } else {
            encode(simpleUpper(*cp), out);
        }
        text.remove_prefix(length);
    }
    return out;
}

} // namespace sorrelwick
