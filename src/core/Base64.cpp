// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/Base64.h"

namespace sorrelwick {

namespace {

constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Maps one alphabet character back to its 0 to 63 value; -1 for anything else, including '=' and
// whitespace.
int sextet(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

} // namespace

std::string base64Encode(const std::uint8_t* bytes, std::size_t size) {
    std::string out;
    // Four characters per started group of three bytes: 5 bytes make 2 groups and 8 characters.
    out.reserve((size + 2) / 3 * 4);
    std::size_t i = 0;
    // Whole three-byte groups only; written as i + 2 < size so it cannot underflow when size is
    // below 2.
    for (; i + 2 < size; i += 3) {
        std::uint32_t n = std::uint32_t{bytes[i]} << 16 | std::uint32_t{bytes[i + 1]} << 8 | bytes[i + 2];
        for (int shift : {18, 12, 6, 0})
            out += alphabet[(n >> shift) & 63];
    }
    // The missing bytes count as zero. One byte left gives two characters and "==", two bytes give
    // three characters and "=".
    if (std::size_t rest = size - i) {
        std::uint32_t n = std::uint32_t{bytes[i]} << 16 | (rest == 2 ? std::uint32_t{bytes[i + 1]} << 8 : 0);
        out += alphabet[(n >> 18) & 63];
        out += alphabet[(n >> 12) & 63];
        out += rest == 2 ? alphabet[(n >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

std::optional<std::vector<std::uint8_t>> base64Decode(std::string_view text) {
    // Checked first, so every group below has four characters.
    if (text.size() % 4 != 0) return std::nullopt;
    std::vector<std::uint8_t> out;
    out.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        bool last = i + 4 == text.size();
        // Padding counts only in the last group; an '=' anywhere else reaches sextet and fails.
        int pad = last ? (text[i + 3] == '=') + (text[i + 2] == '=') : 0;
        // Rejects "xx=y": a single pad must be the fourth character.
        if (pad == 1 && text[i + 2] == '=') return std::nullopt;
        std::uint32_t n = 0;
        for (int k = 0; k < 4; ++k) {
            // Padded positions count as zero. For example, "QQ==" makes n = 16<<18 | 16<<12, whose
            // top byte is 65.
            int v = k >= 4 - pad ? 0 : sextet(text[i + k]);
            if (v < 0) return std::nullopt;
            n = n << 6 | static_cast<std::uint32_t>(v);
        }
        // One pad drops the low byte; two pads drop the low two.
        out.push_back(static_cast<std::uint8_t>(n >> 16));
        if (pad < 2) out.push_back(static_cast<std::uint8_t>(n >> 8));
        if (pad < 1) out.push_back(static_cast<std::uint8_t>(n));
    }
    return out;
}

} // namespace sorrelwick
