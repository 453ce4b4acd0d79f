// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace sorrelwick::AtomicFile {

/// The step that failed, with the file or folder it concerned, and the system's error number.
struct Failure {
    std::string step;
    int error = 0;
};

/// The name of the temporary files `replace` writes beside `file` (before the six random characters).
std::string temporaryPrefix(const std::filesystem::path& file);

/// Makes `file`'s folder, writes `text` to a temporary file beside it, flushes it to disk and renames
/// it over `file`, then flushes the folder: after a crash the old content or the new is there, never
/// part of either. `mode`, when given, is the new file's permission bits; `written`, when given,
/// receives the new file's status as written.
std::optional<Failure> replace(const std::filesystem::path& file, std::string_view text,
                               std::optional<mode_t> mode = std::nullopt, struct stat* written = nullptr);

} // namespace sorrelwick::AtomicFile
