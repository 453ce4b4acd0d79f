// SPDX-License-Identifier: GPL-3.0-or-later
#include "multitouch/MTDevice.h"

#include "core/Log.h"
#include "core/MonotonicClock.h"
#include "multitouch/EvdevFacts.h"
#include "multitouch/EventReader.h"
#include "multitouch/FrameAssembler.h"
#include "multitouch/KeyboardReader.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <libevdev/libevdev.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <time.h>
#include <unistd.h>

using namespace sorrelwick::multitouch;
using sorrelwick::monotonicNow;

namespace sorrelwick::multitouch {

// One watch is shared by every device. It is built on first use, and that construction is
// thread-safe as a function-local static.
KeyboardWatch& keyboards() {
    static KeyboardWatch watch;
    return watch;
}

} // namespace sorrelwick::multitouch

namespace {

void warn(const std::string& message) {
    sorrelwick::Log::warning("touchpad module: " + message);
}

struct EvdevSource {
    libevdev* evdev;
    int descriptor;
    const std::string& path;
    DeviceForwarding& forwarding;

    int fd() const { return descriptor; }
    int next(unsigned flag, input_event& event) {
        // Called again only after the previous event's frame, if it completed one, was delivered.
        forwarding.frameDelivered();
        // The forwarder sees every event that was read, both normal events and those replayed
        // during a resync.
        const int rc = libevdev_next_event(evdev, flag, &event);
        if (rc == LIBEVDEV_READ_STATUS_SUCCESS || rc == LIBEVDEV_READ_STATUS_SYNC) forwarding.event(event);
        return rc;
    }
    void failed(int rc) const { warn("reading " + path + " failed: " + std::strerror(-rc)); }
    double now() const { return monotonicNow(); } // the device's events are on CLOCK_MONOTONIC
    int waitMs() const {
        const auto due = forwarding.deadline();
        if (!due) return -1;
        // -1 lets poll wait without a timeout. Otherwise the wait is in milliseconds rounded up
        // and clamped to one hour: a deadline 12.3 ms ahead gives 13.
        return static_cast<int>(std::clamp(std::ceil((*due - now()) * 1000.0), 0.0, 3600e3));
    }
    void idle() { forwarding.tick(now()); }
};

} // namespace

std::unique_ptr<MTDevice> MTDevice::found(FoundTouchpad pad) {
    auto device = std::make_unique<MTDevice>();
    device->path = std::move(pad.path);
    device->facts = std::move(pad.facts);
    device->id = stableDeviceID(device->facts);
    device->builtIn = isBuiltIn(device->facts);
    return device;
}

std::unique_ptr<MTDevice> MTDevice::replaying(RecordingReplay replay) {
    auto device = std::make_unique<MTDevice>();
    device->facts = replay.facts();
    device->replay = std::move(replay);
    device->id = stableDeviceID(device->facts);
    device->builtIn = isBuiltIn(device->facts);
    return device;
}

void MTDevice::deliver(const FrameAssembler& assembler) {
    // At most eight callbacks are copied under the lock. They are then called with the lock
    // released.
    std::array<MTContactFrameCallback, 8> copy{};
    std::size_t n = 0;
    {
        std::lock_guard lock(callbacksMutex);
        for (auto cb : callbacks)
            if (n < copy.size()) copy[n++] = cb;
    }
    palms.store(assembler.leftOutContacts(), std::memory_order_relaxed);
    const auto frame = assembler.frame();
    // An empty frame is passed as a null pointer with a count of 0.
    for (std::size_t i = 0; i < n; ++i)
        copy[i](this, frame.empty() ? nullptr : frame.data(), static_cast<std::int32_t>(frame.size()),
                assembler.timestamp(), assembler.frameNumber());
}

int MTDevice::start() {
    // A running reader returns 0. A reader that ended by itself is joined through stop before
    // starting again.
    if (alive.load() || reader.joinable()) {
        if (alive.load()) return 0;
        stop(); // a previous reader ended by itself: collect it and start afresh
    }
    wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wakeFd < 0) return errno;
    stopping = false;
    palms = 0;

    // A replay runs on its own thread with a fresh assembler and clears alive when play returns.
    if (replay) {
        alive = true;
        reader = std::thread([this] {
            replay->play(
                FrameAssembler(padLayout(replay->facts())), stopping,
                [this](const FrameAssembler& a) { deliver(a); }, [this](double t) { return waitUntil(t); });
            alive = false;
        });
        return 0;
    }
    fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0 || libevdev_new_from_fd(fd, &evdev) != 0) {
        const int error = fd < 0 ? errno : EIO;
        warn("cannot read " + path + ": " + std::strerror(error));
        // stop releases whatever was opened. The error is errno from open, or EIO when libevdev
        // failed.
        stop();
        return error;
    }
    // Events go onto CLOCK_MONOTONIC, so they compare with key times and with monotonicNow.
    libevdev_set_clock_id(evdev, CLOCK_MONOTONIC);
    TouchpadFacts now = evdevFacts(evdev);
    FrameAssembler assembler(padLayout(now));
    // Seeding from libevdev's current state lets fingers already on the pad appear in the first
    // frame.
    for (int s = 0; s < now.slots; ++s)
        assembler.seedSlot(s, libevdev_get_slot_value(evdev, static_cast<unsigned>(s), ABS_MT_TRACKING_ID),
                           libevdev_get_slot_value(evdev, static_cast<unsigned>(s), ABS_MT_POSITION_X),
                           libevdev_get_slot_value(evdev, static_cast<unsigned>(s), ABS_MT_POSITION_Y));
    if (now.slots > 0) assembler.seedCurrentSlot(libevdev_get_current_slot(evdev));
    if (assembler.pointerMode()) {
        int fingers = 0;
        const unsigned tools[] = {BTN_TOOL_FINGER, BTN_TOOL_DOUBLETAP, BTN_TOOL_TRIPLETAP, BTN_TOOL_QUADTAP,
                                  BTN_TOOL_QUINTTAP};
        // The highest BTN_TOOL_* key held gives the finger count, or 0 when none is held.
        for (int n = 0; n < 5; ++n)
            if (libevdev_get_event_value(evdev, EV_KEY, tools[n])) fingers = n + 1;
        const bool fromSlot = assembler.layout().pointerFromSlots;
        assembler.seedPointer(libevdev_get_event_value(evdev, EV_KEY, BTN_TOUCH) != 0,
                              fromSlot ? libevdev_get_slot_value(evdev, 0, ABS_MT_POSITION_X)
                                       : libevdev_get_event_value(evdev, EV_ABS, ABS_X),
                              fromSlot ? libevdev_get_slot_value(evdev, 0, ABS_MT_POSITION_Y)
                                       : libevdev_get_event_value(evdev, EV_ABS, ABS_Y),
                              fingers);
    }
    assembler.setTyping(keyboards().acquire());
    // watchingKeys makes stop release the watch exactly once.
    watchingKeys = true;
    alive = true;
    // The thread gets its own copy of the seeded assembler.
    reader = std::thread([this, assembler] { readEvdev(assembler); });
    withholding().deviceStarted(&forwarding, fd, path);
    return 0;
}

void MTDevice::stop() {
    stopping = true;
    if (wakeFd >= 0) {
        const std::uint64_t one = 1;
        [[maybe_unused]] auto n = write(wakeFd, &one, sizeof one);
    }
    if (reader.joinable()) {
        // When stop runs on the reader thread itself, joining it would deadlock, so the thread is
        // detached instead.
        if (reader.get_id() == std::this_thread::get_id())
            reader.detach();
        else
            reader.join();
    }
    alive = false;
    if (fd >= 0) withholding().deviceStopped(&forwarding, monotonicNow());
    if (watchingKeys) keyboards().release();
    watchingKeys = false;
    if (evdev) libevdev_free(evdev);
    evdev = nullptr;
    if (fd >= 0) close(fd);
    fd = -1;
    if (wakeFd >= 0) close(wakeFd);
    wakeFd = -1;
}

void MTDevice::readEvdev(FrameAssembler assembler) {
    EvdevSource source{evdev, fd, path, forwarding};
    const ReadEnd end =
        readEvents(source, wakeFd, stopping, assembler, [this](const FrameAssembler& a) { deliver(a); });
    // This matches the call in EvdevSource::next for the last frame, which no further read
    // follows.
    forwarding.frameDelivered();
    if (end == ReadEnd::gone) forwarding.end(monotonicNow());
    alive = false;
}

bool MTDevice::waitUntil(double deadline) {
    while (!stopping.load()) {
        const double left = deadline - monotonicNow();
        // Returns false once the deadline has passed, and true when the wake descriptor fires or
        // stopping is set.
        if (left <= 0) return false;
        pollfd p{wakeFd, POLLIN, 0};
        // The timeout is capped at one hour and rounded up. The loop checks the deadline again
        // after a timeout or an interrupted poll.
        const double ms = std::ceil(std::min(left, 3600.0) * 1000.0);
        if (poll(&p, 1, static_cast<int>(ms)) > 0) return true;
    }
    return true;
}
