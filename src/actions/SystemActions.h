#pragma once

#include <string>
#include <string_view>

namespace sorrelwick {

/// The system actions a gesture runs. Operations that reach the platform do so through ports.
class SystemActions {
public:
    /// Turns a typed website address into an openable one: trims blanks (tabs and the Unicode space
    /// separators, not line breaks), keeps text that already has a scheme ("://"), otherwise puts
    /// "https://" in front (so "" gives "https://").
    static std::string normalizedURL(std::string_view text);
};

} // namespace sorrelwick
