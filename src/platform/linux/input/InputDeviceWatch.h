// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>

namespace sorrelwick {

/// Input devices coming and going, and their permissions changing, seen through inotify on the
/// event devices' folder and on /dev/uinput. It costs nothing until something changes: the owner
/// watches `fd()` in its event loop and calls `drain()` when it is readable.
class InputDeviceWatch {
public:
    /// `devRoot` is "/dev" (a test folder in tests).
    explicit InputDeviceWatch(const std::filesystem::path& devRoot = "/dev");
    ~InputDeviceWatch();
    InputDeviceWatch(const InputDeviceWatch&) = delete;
    InputDeviceWatch& operator=(const InputDeviceWatch&) = delete;

    /// Readable when something changed; -1 when inotify is not available.
    int fd() const { return fd_; }

    struct Changes {
        bool any = false;     // a device appeared, went, or its permissions changed
        bool devices = false; // an event device appeared or went
    };
    /// Reads what has piled up, without blocking.
    Changes drain();

private:
    int fd_ = -1;
    int inputWatch_ = -1;
    int devWatch_ = -1;
};

} // namespace sorrelwick
