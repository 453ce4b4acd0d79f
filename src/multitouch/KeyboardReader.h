// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "multitouch/KeyboardActivity.h"

#include <atomic>
#include <cerrno>
#include <libevdev/libevdev.h>
#include <mutex>
#include <poll.h>
#include <span>
#include <string>
#include <thread>
#include <vector>

namespace sorrelwick::multitouch {

/// The event nodes of the built-in keyboards (not USB, Bluetooth or virtual: a virtual keyboard is
/// some program typing, maybe this one) that this user may read, by node number.
std::vector<std::string> builtInKeyboardNodes();

/// Reads keyboards until `stopping` is set and `wakeFd` becomes readable, telling `activity` when a
/// typing key went down. Sleeps in poll until a keyboard sends something: no timer wakes it.
/// `Source` answers as libevdev does: `fd()` is polled, `next(flag, event)` returns
/// libevdev_next_event's codes. A keyboard that fails or goes away is read no more.
template <class Source>
void readKeys(std::span<Source> keyboards, int wakeFd, const std::atomic<bool>& stopping,
              KeyboardActivity& activity) {
    std::vector<pollfd> fds;
    std::vector<unsigned> flags(keyboards.size(), LIBEVDEV_READ_FLAG_NORMAL);
    for (const Source& k : keyboards)
        fds.push_back({k.fd(), POLLIN, 0});
    fds.push_back({wakeFd, POLLIN, 0});
    while (!stopping.load()) {
        if (poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (fds.back().revents) return;
        for (std::size_t i = 0; i < keyboards.size(); ++i) {
            if (!fds[i].revents) continue;
            bool gone = (fds[i].revents & (POLLERR | POLLHUP | POLLNVAL)) != 0;
            while (!gone && !stopping.load(std::memory_order_relaxed)) {
                input_event ev{};
                const int rc = keyboards[i].next(flags[i], ev);
                if (rc == -EAGAIN) {
                    if (flags[i] == LIBEVDEV_READ_FLAG_NORMAL) break;
                    flags[i] = LIBEVDEV_READ_FLAG_NORMAL;
                    continue;
                }
                if (rc == LIBEVDEV_READ_STATUS_SYNC && flags[i] == LIBEVDEV_READ_FLAG_NORMAL) {
                    flags[i] = LIBEVDEV_READ_FLAG_SYNC;
                    continue;
                }
                if (rc < 0) {
                    gone = true;
                    break;
                }
                // The key's code is looked at here and forgotten: only the time is kept.
                activity.feed({static_cast<double>(ev.input_event_sec) +
                                   static_cast<double>(ev.input_event_usec) * 1e-6,
                               ev.type, ev.code, ev.value});
            }
            if (gone) fds[i].fd = -1; // poll passes over it from now on
        }
    }
}

/// The built-in keyboards read on one thread of their own.
class KeyboardReader {
public:
    explicit KeyboardReader(KeyboardActivity& activity) : activity_(activity) {}
    ~KeyboardReader() { stop(); }
    KeyboardReader(const KeyboardReader&) = delete;
    KeyboardReader& operator=(const KeyboardReader&) = delete;

    /// Reads those of `nodes` that open and are keyboards; the number read (no thread for none).
    int start(const std::vector<std::string>& nodes);
    void stop();

private:
    struct Keyboard {
        int descriptor = -1;
        libevdev* evdev = nullptr;
        int fd() const { return descriptor; }
        int next(unsigned flag, input_event& event) { return libevdev_next_event(evdev, flag, &event); }
    };

    KeyboardActivity& activity_;
    std::vector<Keyboard> keyboards_;
    std::thread thread_;
    int wakeFd_ = -1;
    std::atomic<bool> stopping_{false};
};

/// The built-in keyboards, read while any touchpad is: one reader for all of them. When none can be
/// read, the log says so the first time only.
class KeyboardWatch {
public:
    using Finder = std::vector<std::string> (*)();
    explicit KeyboardWatch(Finder find = builtInKeyboardNodes) : find_(find) {}

    /// Starts reading at the first user; the activity stays valid as long as the watch.
    const KeyboardActivity* acquire();
    /// Stops reading when the last user is gone.
    void release();
    /// Typing heard by the module's owner: the same as a key read here.
    void keyWentDown(double time) { activity_.keyWentDown(time); }
    /// Whether the owner tells of typing, so that no keyboard to read is nothing to report.
    void setOwnerTells(bool tells) { ownerTells_ = tells; }

private:
    Finder find_;
    std::mutex mutex_;
    int users_ = 0;
    bool told_ = false;
    std::atomic<bool> ownerTells_{false};
    KeyboardActivity activity_;
    KeyboardReader reader_{activity_};
};

} // namespace sorrelwick::multitouch
