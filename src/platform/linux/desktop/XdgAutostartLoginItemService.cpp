// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/desktop/XdgAutostartLoginItemService.h"

#include "platform/linux/store/AtomicFile.h"

#include "platform/linux/desktop/DesktopEntry.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace sorrelwick {

namespace {

constexpr const char* entryName = "sorrelwick.desktop";
// Ours is a few hundred bytes; anything much larger is not our entry.
constexpr std::size_t readLimit = 64 * 1024;

std::string errorText(int err) {
    return std::generic_category().message(err);
}

/// The file's text when it is a regular file we can read; no value otherwise.
std::optional<std::string> readEntry(const fs::path& file) {
    // Non-blocking, so a FIFO in the entry's place cannot hang the caller.
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    std::optional<std::string> text;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        text.emplace();
        char buffer[4096];
        for (;;) {
            ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 || text->size() + static_cast<std::size_t>(n) > readLimit) {
                text.reset();
                break;
            }
            if (n == 0) break;
            text->append(buffer, static_cast<std::size_t>(n));
        }
    }
    ::close(fd);
    return text;
}

bool samePath(const fs::path& written, const fs::path& program) {
    if (written == program) return true;
    std::error_code ec;
    return written.is_absolute() && fs::equivalent(written, program, ec) && !ec;
}

} // namespace

XdgAutostartLoginItemService::XdgAutostartLoginItemService(fs::path entry, fs::path program)
    : entry_(std::move(entry)), program_(std::move(program)) {}

XdgAutostartLoginItemService XdgAutostartLoginItemService::forThisProgram() {
    const char* home = std::getenv("HOME");
    std::string fromPasswd;
    if (!home || *home != '/') {
        long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
        std::string buf(size > 0 ? static_cast<std::size_t>(size) : 16384, '\0');
        passwd pw{};
        passwd* found = nullptr;
        if (::getpwuid_r(::getuid(), &pw, buf.data(), buf.size(), &found) == 0 && found && found->pw_dir) {
            fromPasswd = found->pw_dir;
            home = fromPasswd.c_str();
        }
    }
    auto config = configHome(std::getenv("XDG_CONFIG_HOME"), home);
    return {config ? *config / "autostart" / entryName : fs::path(), thisProgram().value_or(fs::path())};
}

std::optional<fs::path> XdgAutostartLoginItemService::configHome(const char* xdgConfigHome,
                                                                 const char* home) {
    if (xdgConfigHome && *xdgConfigHome == '/') return fs::path(xdgConfigHome);
    if (home && *home == '/') return fs::path(home) / ".config";
    return std::nullopt;
}

std::optional<fs::path> XdgAutostartLoginItemService::thisProgram() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec || !exe.is_absolute()) return std::nullopt;
    // A program replaced on disk while it runs (an upgrade) reads as "<path> (deleted)"; the new
    // file at <path> is the program to open next time.
    constexpr std::string_view deleted = " (deleted)";
    const std::string& text = exe.native();
    if (text.ends_with(deleted) && !fs::exists(exe, ec))
        return fs::path(text.substr(0, text.size() - deleted.size()));
    return exe;
}

LoginItemService::Status XdgAutostartLoginItemService::status() const {
    if (entry_.empty() || program_.empty()) return Status::notFound;
    std::optional<std::string> text = readEntry(entry_);
    if (!text) return Status::notRegistered;
    if (DesktopEntry::value(*text, "Hidden") == "true") return Status::notRegistered;
    auto exec = DesktopEntry::value(*text, "Exec");
    auto args = exec ? DesktopEntry::execArguments(*exec) : std::nullopt;
    if (!args || args->empty() || !samePath(args->front(), program_)) return Status::notRegistered;
    return Status::enabled;
}

std::optional<std::string> XdgAutostartLoginItemService::registerApp() {
    if (entry_.empty()) return "no configuration folder (neither XDG_CONFIG_HOME nor HOME is set)";
    if (program_.empty()) return "cannot tell where this program is";
    auto exec = DesktopEntry::execValue({program_.string()});
    auto tryExec = DesktopEntry::stringValue(program_.string());
    if (!exec || !tryExec)
        return "the program's path " + program_.string() + " cannot be written into a desktop entry";
    // TryExec: once the program is removed, the session skips the entry instead of failing to start it.
    std::string text = "[Desktop Entry]\n"
                       "Type=Application\n"
                       "Name=Sorrelwick\n"
                       "TryExec=" +
                       *tryExec +
                       "\n"
                       "Exec=" +
                       *exec +
                       "\n"
                       "X-GNOME-Autostart-enabled=true\n";

    // Written beside the entry and renamed over it, so a crash leaves the old entry or the new.
    if (auto failure = AtomicFile::replace(entry_, text, 0644))
        return failure->step + ": " + errorText(failure->error);
    return std::nullopt;
}

std::optional<std::string> XdgAutostartLoginItemService::unregisterApp() {
    if (entry_.empty()) return "no configuration folder (neither XDG_CONFIG_HOME nor HOME is set)";
    if (::unlink(entry_.c_str()) != 0 && errno != ENOENT && errno != ENOTDIR)
        return "cannot remove " + entry_.string() + ": " + errorText(errno);
    return std::nullopt;
}

} // namespace sorrelwick
