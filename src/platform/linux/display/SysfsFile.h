// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace sorrelwick::sysfs {

/// The file's text without surrounding white space; no value when it cannot be read.
std::optional<std::string> readText(const std::filesystem::path& path);
/// A whole unsigned decimal number (surrounding white space allowed); anything else is no value.
std::optional<std::uint64_t> readUnsigned(const std::filesystem::path& path);

enum class WriteResult { written, denied, failed };
/// Writes `value` in decimal. `denied` when the file may not be opened for writing.
WriteResult writeUnsigned(const std::filesystem::path& path, std::uint64_t value);

/// `level` (clamped to 0...1, not a number: 0) as a step of 0...max.
std::uint64_t toSteps(float level, std::uint64_t max);
/// As `toSteps`, but any level above 0 gives at least the first step, for a light that must not
/// stay dark while it counts as on.
std::uint64_t toLitSteps(float level, std::uint64_t max);

} // namespace sorrelwick::sysfs
