// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/Utf8.h"

namespace sorrelwick {

bool isUtf8(std::string_view text) noexcept {
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n) {
        auto b = static_cast<unsigned char>(text[i]);
        if (b < 0x80) {
            ++i;
            continue;
        }
        // Lead byte: sequence length and the allowed range of the second byte (Unicode table 3-7).
        std::size_t length;
        // These are the bounds for any continuation byte. The E0, ED, F0 and F4 leads narrow only
        // the second byte's range, below.
        unsigned char low = 0x80, high = 0xBF;
        // C0 and C1 are refused as leads because they could only begin overlong two-byte forms.
        if (b >= 0xC2 && b <= 0xDF) {
            length = 2;
        } else if (b >= 0xE0 && b <= 0xEF) {
            length = 3;
            if (b == 0xE0) low = 0xA0;
            if (b == 0xED) high = 0x9F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            length = 4;
            if (b == 0xF0) low = 0x90;
            if (b == 0xF4) high = 0x8F;
        } else {
            return false;
        }
        // Checked before text[i + 1] is read, so a sequence cut off by the end fails instead of
        // reading past it. For example, E2 82 at the very end leaves 2 bytes where 3 are needed.
        if (n - i < length) return false;
        auto second = static_cast<unsigned char>(text[i + 1]);
        if (second < low || second > high) return false;
        for (std::size_t k = 2; k < length; ++k) {
            auto c = static_cast<unsigned char>(text[i + k]);
            if (c < 0x80 || c > 0xBF) return false;
        }
        i += length;
    }
    return true;
}

} // namespace sorrelwick
