// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/input/InputDeviceWatch.h"

#include <cstring>
#include <string_view>

#include <sys/inotify.h>
#include <unistd.h>

namespace sorrelwick {

namespace {

// Entries appearing or going, a rename into or out of the folder included.
constexpr std::uint32_t comeAndGo = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO;

} // namespace

InputDeviceWatch::InputDeviceWatch(const std::filesystem::path& devRoot) {
    fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    // Without inotify fd_ stays -1, and drain then reports no changes.
    if (fd_ < 0) return;
    // A watch that cannot be added stays -1, and no event is taken as coming from it.
    inputWatch_ = ::inotify_add_watch(fd_, (devRoot / "input").c_str(), comeAndGo | IN_ATTRIB | IN_ONLYDIR);
    // The folder itself, for uinput only: its permission is half of what gestures need.
    devWatch_ = ::inotify_add_watch(fd_, devRoot.c_str(), comeAndGo | IN_ATTRIB | IN_ONLYDIR);
}

InputDeviceWatch::~InputDeviceWatch() {
    if (fd_ >= 0) ::close(fd_);
}

InputDeviceWatch::Changes InputDeviceWatch::drain() {
    Changes changes;
    if (fd_ < 0) return changes;
    // Aligned for the event headers, though each header is still copied out by memcpy.
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd_, buffer, sizeof buffer);
        // The descriptor does not block, so reading stops once nothing more is queued.
        if (n <= 0) break;
        // Each record is a header plus `len` bytes of NUL-padded name, so the offset moves by
        // both.
        for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(inotify_event)) <= n;) {
            inotify_event event;
            std::memcpy(&event, buffer + at, sizeof event);
            const std::string_view name(event.len ? buffer + at + sizeof(inotify_event) : "");
            at += static_cast<ssize_t>(sizeof(inotify_event) + event.len);
            // The name is padded with NULs; only the part before the first one is compared.
            const std::string_view plain = name.substr(0, name.find('\0'));
            // Events in the /dev folder itself count only for uinput.
            if (event.wd == devWatch_ && plain != "uinput") continue;
            if (event.mask & IN_Q_OVERFLOW) {
                // An overflowed queue lost events, so everything is reported as changed.
                changes.any = changes.devices = true;
                continue;
            }
            changes.any = true;
            // Only event devices appearing or going set `devices`; permission changes set only
            // `any`.
            if (event.wd == inputWatch_ && plain.rfind("event", 0) == 0 && (event.mask & comeAndGo))
                changes.devices = true;
        }
    }
    return changes;
}

} // namespace sorrelwick
