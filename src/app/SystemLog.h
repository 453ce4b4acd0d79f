#pragma once

#include <functional>
#include <string_view>

namespace sorrelwick {

/// Where a line meant for the system log goes.
using LogLine = std::function<void(std::string_view line)>;

/// Writes `line` and a line break to standard error, which the desktop session's journal keeps.
/// The text is written as it is; nothing in it is read as a format.
void systemLog(std::string_view line);

} // namespace sorrelwick
