// SPDX-License-Identifier: GPL-3.0-or-later
#include "multitouch/KeyboardReader.h"

#include "core/Log.h"
#include "multitouch/EvdevFacts.h"

#include <fcntl.h>
#include <sys/eventfd.h>
#include <time.h>
#include <unistd.h>

namespace sorrelwick::multitouch {

namespace {

// A keyboard must have A, Z, space and enter. A device that also reports BTN_TOOL_FINGER is not
// taken as one.
bool isKeyboard(const libevdev* d) {
    for (unsigned code : {KEY_A, KEY_Z, KEY_SPACE, KEY_ENTER})
        if (!libevdev_has_event_code(d, EV_KEY, code)) return false;
    return !libevdev_has_event_code(d, EV_KEY, BTN_TOOL_FINGER);
}

// Any bus other than USB, Bluetooth or virtual counts as built in.
bool builtIn(const libevdev* d) {
    const int bus = libevdev_get_id_bustype(d);
    return bus != BUS_USB && bus != BUS_BLUETOOTH && bus != BUS_VIRTUAL;
}

} // namespace

std::vector<std::string> builtInKeyboardNodes() {
    std::vector<std::string> found;
    for (const std::string& node : eventNodes()) {
        // A node that cannot be opened, for example for lack of permission, is skipped. Each
        // opened node is closed after the check.
        const int fd = open(node.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        libevdev* dev = nullptr;
        if (libevdev_new_from_fd(fd, &dev) == 0) {
            if (isKeyboard(dev) && builtIn(dev)) found.push_back(node);
            libevdev_free(dev);
        }
        close(fd);
    }
    return found;
}

int KeyboardReader::start(const std::vector<std::string>& nodes) {
    // Releases any keyboards and thread from an earlier start.
    stop();
    for (const std::string& path : nodes) {
        Keyboard k;
        k.descriptor = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (k.descriptor >= 0 && libevdev_new_from_fd(k.descriptor, &k.evdev) == 0 && isKeyboard(k.evdev)) {
            // The touchpads' events are on this clock too, so a key and a touch compare.
            libevdev_set_clock_id(k.evdev, CLOCK_MONOTONIC);
            keyboards_.push_back(k);
            continue;
        }
        if (k.evdev) libevdev_free(k.evdev);
        if (k.descriptor >= 0) close(k.descriptor);
    }
    // The wake descriptor is created only when some keyboard was kept. With none kept, or with
    // eventfd failing, everything is released and no thread starts.
    if (!keyboards_.empty()) wakeFd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wakeFd_ < 0) {
        stop();
        return 0;
    }
    stopping_ = false;
    // The thread reads keyboards_ through a span, so the vector must stay unchanged until stop has
    // joined the thread.
    thread_ =
        std::thread([this] { readKeys(std::span<Keyboard>(keyboards_), wakeFd_, stopping_, activity_); });
    return static_cast<int>(keyboards_.size());
}

void KeyboardReader::stop() {
    // The flag is set and the eventfd written, so that readKeys leaves its poll. The join comes
    // before any libevdev is freed.
    stopping_ = true;
    if (wakeFd_ >= 0) {
        const std::uint64_t one = 1;
        [[maybe_unused]] auto n = write(wakeFd_, &one, sizeof one);
    }
    if (thread_.joinable()) thread_.join();
    for (Keyboard& k : keyboards_) {
        libevdev_free(k.evdev);
        close(k.descriptor);
    }
    keyboards_.clear();
    if (wakeFd_ >= 0) close(wakeFd_);
    wakeFd_ = -1;
}

const KeyboardActivity* KeyboardWatch::acquire() {
    std::lock_guard lock(mutex_);
    // Only the first user starts the reader. The warning is logged at most once, and only when no
    // keyboard opened and the owner does not report typing.
    if (users_++ == 0 && reader_.start(find_()) == 0 && !told_ && !ownerTells_) {
        told_ = true;
        Log::warning("touchpad module: no keyboard can be read and no other source of typing was given, so "
                     "touches made while typing are taken as gestures");
    }
    return &activity_;
}

void KeyboardWatch::release() {
    std::lock_guard lock(mutex_);
    // The user count never drops below zero. The reader stops when it reaches zero.
    if (users_ > 0 && --users_ == 0) reader_.stop();
}

} // namespace sorrelwick::multitouch
