// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string_view>

namespace sorrelwick {

/// Whether `text` is well-formed UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
/// JSON holds exactly these texts; file names and other outside text may hold any bytes.
bool isUtf8(std::string_view text) noexcept;

} // namespace sorrelwick
