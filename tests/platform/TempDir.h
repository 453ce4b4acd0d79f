// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include <chrono>
#include <cstdlib>

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace sorrelwick::testing {

/// A fresh folder under the system's temporary folder, removed with everything in it.
class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "sorrelwick-XXXXXX").string();
        path_ = ::mkdtemp(pattern.data());
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }

    /// Writes `text` to `relative`, making the folders on the way.
    std::filesystem::path write(const std::filesystem::path& relative, const std::string& text) const {
        auto p = path_ / relative;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p) << text;
        return p;
    }

    /// Waits, at most `seconds`, for `relative` to appear (woken by file creation in the folder).
    bool waitFor(const std::filesystem::path& relative, double seconds) const {
        int watch = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
        ::inotify_add_watch(watch, path_.c_str(), IN_CREATE | IN_MOVED_TO);
        auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        bool found = false;
        while (!(found = std::filesystem::exists(path_ / relative)) &&
               std::chrono::steady_clock::now() < deadline) {
            pollfd fd{watch, POLLIN, 0};
            if (::poll(&fd, 1, 20) > 0) {
                char events[4096];
                while (::read(watch, events, sizeof events) > 0) {
                }
            }
        }
        ::close(watch);
        return found;
    }

private:
    std::filesystem::path path_;
};

} // namespace sorrelwick::testing
