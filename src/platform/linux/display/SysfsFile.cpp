// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/display/SysfsFile.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>

#include <fcntl.h>
#include <unistd.h>

namespace sorrelwick::sysfs {

std::optional<std::string> readText(const std::filesystem::path& path) {
    // O_NONBLOCK keeps the open and read from waiting on a file that has no data ready.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return std::nullopt;
    char buffer[256];
    // One read of at most 256 bytes; anything longer is cut off, not read on.
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    ::close(fd);
    // The descriptor is already closed here, so an error return leaks nothing.
    if (n < 0) return std::nullopt;
    std::string text(buffer, static_cast<std::size_t>(n));
    auto isSpace = [](char c) { return c == ' ' || c == '\n' || c == '\t' || c == '\r'; };
    // Trailing then leading white space is cut: " 42\n" becomes "42", and a file of only white
    // space becomes empty.
    while (!text.empty() && isSpace(text.back()))
        text.pop_back();
    auto first = std::find_if_not(text.begin(), text.end(), isSpace);
    return std::string(first, text.end());
}

std::optional<std::uint64_t> readUnsigned(const std::filesystem::path& path) {
    auto text = readText(path);
    if (!text || text->empty()) return std::nullopt;
    std::uint64_t value = 0;
    // from_chars refuses signs and numbers beyond 64 bits; the end check refuses trailing text, so
    // "12abc" gives no value.
    auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), value);
    if (ec != std::errc() || end != text->data() + text->size()) return std::nullopt;
    return value;
}

WriteResult writeUnsigned(const std::filesystem::path& path, std::uint64_t value) {
    int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return (errno == EACCES || errno == EPERM || errno == EROFS) ? WriteResult::denied
                                                                     : WriteResult::failed;
    // Truncating is what a shell redirect does too; sysfs ignores it, a plain file needs it.
    std::string text = std::to_string(value) + "\n";
    ssize_t n = ::write(fd, text.data(), text.size());
    ::close(fd);
    // A short write counts as failed.
    return n == static_cast<ssize_t>(text.size()) ? WriteResult::written : WriteResult::failed;
}

std::uint64_t toSteps(float level, std::uint64_t max) {
    // Not-a-number becomes 0 and out-of-range levels are clamped before scaling.
    double v = std::isnan(level) ? 0.0 : std::clamp(static_cast<double>(level), 0.0, 1.0);
    // Rounds to the nearest step, halves away from zero: 0.5 with max 255 gives 127.5, then 128.
    return static_cast<std::uint64_t>(std::llround(v * static_cast<double>(max)));
}

std::uint64_t toLitSteps(float level, std::uint64_t max) {
    std::uint64_t steps = toSteps(level, max);
    // A light of few steps rounds a dim level such as 0.25 down to dark.
    if (steps == 0 && level > 0 && max > 0) return 1;
    return steps;
}

} // namespace sorrelwick::sysfs
