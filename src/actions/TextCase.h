// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

namespace sorrelwick {

/// Upper-cases UTF-8 text without depending on the process locale. Covers Basic Latin, Latin-1,
/// Latin Extended-A, Latin Extended Additional, Greek and Cyrillic, including the mappings there
/// that give more than one character ("ß" becomes "SS"); other characters and malformed bytes pass
/// through unchanged.
std::string upperCased(std::string_view text);

} // namespace sorrelwick
