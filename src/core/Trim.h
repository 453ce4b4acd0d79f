// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string_view>

namespace sorrelwick {

/// `text` without the characters of `front` at its start and those of `back` at its end.
constexpr std::string_view trim(std::string_view text, std::string_view front, std::string_view back) {
    const auto first = text.find_first_not_of(front);
    if (first == std::string_view::npos) return text.substr(text.size());
    text.remove_prefix(first);
    return text.substr(0, text.find_last_not_of(back) + 1);
}

/// `text` without blanks at either end: spaces, tabs and the CR of a CRLF line unless told otherwise.
constexpr std::string_view trim(std::string_view text, std::string_view blanks = " \t\r") {
    return trim(text, blanks, blanks);
}

} // namespace sorrelwick
