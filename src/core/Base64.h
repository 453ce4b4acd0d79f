// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sorrelwick {

/// Standard base64 (RFC 4648, "+/" alphabet, "=" padding), as the settings file stores bytes.
std::string base64Encode(const std::uint8_t* bytes, std::size_t size);
inline std::string base64Encode(std::string_view bytes) {
    return base64Encode(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}
inline std::string base64Encode(const std::vector<std::uint8_t>& bytes) {
    return base64Encode(bytes.data(), bytes.size());
}

/// The bytes of padded base64 text; no value for anything else (wrong length, stray characters,
/// padding in the middle). Whitespace is not accepted.
std::optional<std::vector<std::uint8_t>> base64Decode(std::string_view text);

} // namespace sorrelwick
