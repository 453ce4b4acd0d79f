// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/store/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace sorrelwick::AtomicFile {

namespace fs = std::filesystem;

namespace {

// write may store fewer bytes than asked, so it loops. EINTR retries; any other error returns
// false with errno set.
bool writeAll(int fd, std::string_view text) {
    while (!text.empty()) {
        ssize_t n = ::write(fd, text.data(), text.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        text.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

} // namespace

std::string temporaryPrefix(const fs::path& file) {
    // The leading dot hides the temporary files. The same prefix lets the settings store find
    // stale ones and remove them.
    return "." + file.filename().string() + ".tmp-";
}

std::optional<Failure> replace(const fs::path& file, std::string_view text, std::optional<mode_t> mode,
                               struct stat* written) {
    fs::path folder = file.parent_path();
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) return Failure{"cannot create " + folder.string(), ec.value()};

    // mkostemp turns the six X's into a unique name and creates the file. It sits in the target's
    // own folder so the rename stays on one filesystem.
    std::string tmp = (folder / (temporaryPrefix(file) + "XXXXXX")).string();
    int fd = ::mkostemp(tmp.data(), O_CLOEXEC);
    if (fd < 0) return Failure{"cannot create a file in " + folder.string(), errno};
    // After the temporary exists, every failure removes it, so no partial file is left beside
    // `file`.
    auto failed = [&](std::string step, int err) {
        ::unlink(tmp.c_str());
        return Failure{std::move(step), err};
    };
    // fsync comes before the rename, so the content is on disk before the name points to it.
    if ((mode && ::fchmod(fd, *mode) != 0) || !writeAll(fd, text) || ::fsync(fd) != 0 ||
        (written && ::fstat(fd, written) != 0)) {
        // errno is saved before close can change it.
        int err = errno;
        ::close(fd);
        return failed("cannot write " + tmp, err);
    }
    if (::close(fd) != 0) return failed("cannot write " + tmp, errno);
    if (::rename(tmp.c_str(), file.c_str()) != 0) return failed("cannot replace " + file.string(), errno);
    // The rename itself reaches the disk with the folder.
    int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A folder that cannot be opened or synced is not reported, because the file has already been
    // replaced.
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return std::nullopt;
}

} // namespace sorrelwick::AtomicFile
