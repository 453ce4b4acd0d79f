// SPDX-License-Identifier: GPL-3.0-or-later
// The multitouch module: touchpads under /dev/input read through libevdev, one reader thread per
// started device, plus an optional replay device for reproducing recordings.

#include "core/Log.h"
#include "core/MonotonicClock.h"
#include "multitouch/EvdevFacts.h"
#include "multitouch/EvemuRecording.h"
#include "multitouch/EventReader.h"
#include "multitouch/FrameAssembler.h"
#include "multitouch/KeyboardReader.h"
#include "multitouch/UinputClone.h"
#include "multitouch/Withholding.h"
#include "platform/MultitouchModule.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <libevdev/libevdev.h>
#include <memory>
#include <mutex>
#include <poll.h>
#include <string>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <thread>
#include <time.h>
#include <unistd.h>
#include <variant>
#include <vector>

using namespace sorrelwick::multitouch;
using sorrelwick::monotonicNow;

namespace {

constexpr const char* replayVariable = "SORRELWICK_REPLAY";
constexpr const char* paceVariable = "SORRELWICK_REPLAY_PACE";
constexpr const char* replayKeysVariable = "SORRELWICK_REPLAY_KEYS";

void warn(const std::string& message) {
    sorrelwick::Log::warning("touchpad module: " + message);
}

struct Found {
    std::string path;
    TouchpadFacts facts;
};

/// The device's record in udev's database, empty when udev keeps none.
std::string udevRecord(dev_t device) {
    const std::string path =
        "/run/udev/data/c" + std::to_string(major(device)) + ":" + std::to_string(minor(device));
    std::ifstream in(path);
    if (!in) return {};
    std::string record(16384, '\0');
    in.read(record.data(), static_cast<std::streamsize>(record.size()));
    record.resize(static_cast<std::size_t>(in.gcount()));
    return record;
}

/// The touchpads this user may open, ordered by event node number.
std::vector<Found> scanTouchpads() {
    std::vector<Found> found;
    for (const std::string& node : eventNodes()) {
        struct stat st {};
        if (stat(node.c_str(), &st) != 0 || !S_ISCHR(st.st_mode)) continue;
        const int fd = open(node.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            static std::atomic<bool> told{false};
            if ((errno == EACCES || errno == EPERM) && touchpadFromUdevRecord(udevRecord(st.st_rdev)) &&
                !told.exchange(true))
                warn("the touchpad " + node +
                     " cannot be read by this user; add the user to the \"input\" group and log in again");
            continue;
        }
        libevdev* dev = nullptr;
        if (libevdev_new_from_fd(fd, &dev) == 0) {
            TouchpadFacts facts = evdevFacts(dev);
            // Our own clone of a grabbed pad carries what the pad forwards: never read it back.
            if (isTouchpad(facts) && !UinputClone::isCloneName(facts.name)) {
                facts.integratedByUdev = integrationFromUdevRecord(udevRecord(st.st_rdev));
                found.push_back({node, std::move(facts)});
            }
            libevdev_free(dev);
        }
        close(fd);
    }
    return found;
}

KeyboardWatch& keyboards() {
    static KeyboardWatch watch;
    return watch;
}

} // namespace

struct MTDevice {
    std::string path; // empty for the replay device
    std::shared_ptr<const EvemuRecording> recording;
    std::shared_ptr<const EvemuRecording> keys; // typing played beside the recording
    bool fastReplay = false;
    TouchpadFacts facts;
    std::uint64_t id = 0;
    bool builtIn = false;

    std::mutex callbacksMutex;
    std::vector<MTContactFrameCallback> callbacks;

    std::thread reader;
    int wakeFd = -1;
    int fd = -1;
    libevdev* evdev = nullptr;
    std::atomic<bool> alive{false};
    std::atomic<bool> stopping{false};
    // Withholding gesture touches from the desktop, while the owner's event tap asks for it.
    DeviceForwarding forwarding;
    bool watchingKeys = false;
    std::atomic<std::int64_t> palms{0};

    ~MTDevice() { stop(); }

    void deliver(const FrameAssembler& assembler) {
        std::array<MTContactFrameCallback, 8> copy{};
        std::size_t n = 0;
        {
            std::lock_guard lock(callbacksMutex);
            for (auto cb : callbacks)
                if (n < copy.size()) copy[n++] = cb;
        }
        palms.store(assembler.leftOutContacts(), std::memory_order_relaxed);
        const auto frame = assembler.frame();
        for (std::size_t i = 0; i < n; ++i)
            copy[i](this, frame.empty() ? nullptr : frame.data(), static_cast<std::int32_t>(frame.size()),
                    assembler.timestamp(), assembler.frameNumber());
    }

    int start();
    void stop();
    void readEvdev(FrameAssembler assembler);
    void readRecording(FrameAssembler assembler);
    /// Waits until `deadline` (monotonic) or a stop; true when stopped.
    bool waitUntil(double deadline);
};

int MTDevice::start() {
    if (alive.load() || reader.joinable()) {
        if (alive.load()) return 0;
        stop(); // a previous reader ended by itself: collect it and start afresh
    }
    wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wakeFd < 0) return errno;
    stopping = false;
    palms = 0;

    if (recording) {
        alive = true;
        reader = std::thread([this] { readRecording(FrameAssembler(padLayout(recording->facts))); });
        return 0;
    }
    fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0 || libevdev_new_from_fd(fd, &evdev) != 0) {
        const int error = fd < 0 ? errno : EIO;
        warn("cannot read " + path + ": " + std::strerror(error));
        stop();
        return error;
    }
    libevdev_set_clock_id(evdev, CLOCK_MONOTONIC);
    TouchpadFacts now = evdevFacts(evdev);
    FrameAssembler assembler(padLayout(now));
    for (int s = 0; s < now.slots; ++s)
        assembler.seedSlot(s, libevdev_get_slot_value(evdev, static_cast<unsigned>(s), ABS_MT_TRACKING_ID),
                           libevdev_get_slot_value(evdev, static_cast<unsigned>(s), ABS_MT_POSITION_X),
                           libevdev_get_slot_value(evdev, static_cast<unsigned>(s), ABS_MT_POSITION_Y));
    if (now.slots > 0) assembler.seedCurrentSlot(libevdev_get_current_slot(evdev));
    if (assembler.pointerMode()) {
        int fingers = 0;
        const unsigned tools[] = {BTN_TOOL_FINGER, BTN_TOOL_DOUBLETAP, BTN_TOOL_TRIPLETAP, BTN_TOOL_QUADTAP,
                                  BTN_TOOL_QUINTTAP};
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
    watchingKeys = true;
    alive = true;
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

namespace {

struct EvdevSource {
    libevdev* evdev;
    int descriptor;
    const std::string& path;
    DeviceForwarding& forwarding;

    int fd() const { return descriptor; }
    int next(unsigned flag, input_event& event) {
        // Called again only after the previous event's frame, if it completed one, was delivered.
        forwarding.frameDelivered();
        const int rc = libevdev_next_event(evdev, flag, &event);
        if (rc == LIBEVDEV_READ_STATUS_SUCCESS || rc == LIBEVDEV_READ_STATUS_SYNC) forwarding.event(event);
        return rc;
    }
    void failed(int rc) const { warn("reading " + path + " failed: " + std::strerror(-rc)); }
    double now() const { return monotonicNow(); } // the device's events are on CLOCK_MONOTONIC
    int waitMs() const {
        const auto due = forwarding.deadline();
        if (!due) return -1;
        return static_cast<int>(std::clamp(std::ceil((*due - now()) * 1000.0), 0.0, 3600e3));
    }
    void idle() { forwarding.tick(now()); }
};

} // namespace

void MTDevice::readEvdev(FrameAssembler assembler) {
    EvdevSource source{evdev, fd, path, forwarding};
    const ReadEnd end =
        readEvents(source, wakeFd, stopping, assembler, [this](const FrameAssembler& a) { deliver(a); });
    forwarding.frameDelivered();
    if (end == ReadEnd::gone) forwarding.end(monotonicNow());
    alive = false;
}

bool MTDevice::waitUntil(double deadline) {
    while (!stopping.load()) {
        const double left = deadline - monotonicNow();
        if (left <= 0) return false;
        pollfd p{wakeFd, POLLIN, 0};
        const double ms = std::ceil(std::min(left, 3600.0) * 1000.0);
        if (poll(&p, 1, static_cast<int>(ms)) > 0) return true;
    }
    return true;
}

void MTDevice::readRecording(FrameAssembler assembler) {
    const auto& events = recording->events;
    static const std::vector<InputEvent> noKeys;
    const auto& keyEvents = keys ? keys->events : noKeys;
    KeyboardActivity typing;
    assembler.setTyping(&typing);
    const double begin = monotonicNow();
    // Both recordings run on one clock from the earlier of their first events.
    double first = events.empty() ? 0.0 : events.front().time;
    if (!keyEvents.empty() && (events.empty() || keyEvents.front().time < first))
        first = keyEvents.front().time;
    double last = first;
    std::size_t t = 0, k = 0;
    // Keys typed after the last touch change nothing.
    while (t < events.size()) {
        if (stopping.load()) break;
        // At equal times the key comes first, as a touch landing with a key press was made typing.
        const bool key = k < keyEvents.size() && keyEvents[k].time <= events[t].time;
        const InputEvent& e = key ? keyEvents[k++] : events[t++];
        if (!fastReplay && e.time > first && waitUntil(begin + (e.time - first))) break;
        if (key) {
            typing.feed(e);
            continue;
        }
        last = e.time;
        if (assembler.feed(e)) deliver(assembler);
    }
    // The recording is over, like a pad that was unplugged: fingers still down are lifted.
    if (!stopping.load() && assembler.liftAll(last)) deliver(assembler);
    alive = false;
}

struct MTDeviceList {
    std::vector<std::unique_ptr<MTDevice>> devices;
};

struct MTActuator {
    std::string path;
    int fd = -1;
    int effect = -1;
};

namespace {

std::unique_ptr<MTDevice> replayDevice() {
    const char* path = std::getenv(replayVariable);
    if (!path || !*path) return nullptr;
    auto loaded = EvemuRecording::load(path);
    if (auto* message = std::get_if<std::string>(&loaded)) {
        warn("replay device absent: " + *message);
        return nullptr;
    }
    auto recording = std::make_shared<EvemuRecording>(std::move(std::get<EvemuRecording>(loaded)));
    if (!isTouchpad(recording->facts)) {
        warn(std::string("replay device absent: ") + path + " is not a recording of a touchpad");
        return nullptr;
    }
    auto device = std::make_unique<MTDevice>();
    device->facts = recording->facts;
    device->recording = std::move(recording);
    device->id = stableDeviceID(device->facts);
    device->builtIn = isBuiltIn(device->facts);
    const char* pace = std::getenv(paceVariable);
    device->fastReplay = pace && std::strcmp(pace, "fast") == 0;
    if (const char* keys = std::getenv(replayKeysVariable); keys && *keys) {
        auto typed = EvemuRecording::load(keys);
        if (auto* message = std::get_if<std::string>(&typed))
            warn("replayed typing absent: " + *message);
        else
            device->keys = std::make_shared<EvemuRecording>(std::move(std::get<EvemuRecording>(typed)));
    }
    if (pace && *pace && !device->fastReplay && std::strcmp(pace, "realtime") != 0)
        warn(std::string(paceVariable) + " is \"fast\" or \"realtime\"; playing in real time");
    return device;
}

std::uint16_t magnitudeFor(std::int32_t actuationID) {
    switch (actuationID) {
    case 3:
        return 0x5000;
    case 6:
        return 0xe000;
    default:
        return 0x9000;
    }
}

} // namespace

extern "C" {

MTDeviceListRef MTDeviceCreateList(void) {
    auto list = std::make_unique<MTDeviceList>();
    if (auto replay = replayDevice()) list->devices.push_back(std::move(replay));
    for (Found& f : scanTouchpads()) {
        auto device = std::make_unique<MTDevice>();
        device->path = std::move(f.path);
        device->facts = std::move(f.facts);
        device->id = stableDeviceID(device->facts);
        device->builtIn = isBuiltIn(device->facts);
        list->devices.push_back(std::move(device));
    }
    return list.release();
}

int64_t MTDeviceListGetCount(MTDeviceListRef list) {
    return list ? static_cast<int64_t>(list->devices.size()) : 0;
}

MTDeviceRef MTDeviceListGetDevice(MTDeviceListRef list, int64_t index) {
    if (!list || index < 0 || index >= static_cast<int64_t>(list->devices.size())) return nullptr;
    return list->devices[static_cast<std::size_t>(index)].get();
}

void MTDeviceListRelease(MTDeviceListRef list) {
    delete list;
}

void MTRegisterContactFrameCallback(MTDeviceRef device, MTContactFrameCallback callback) {
    if (!device || !callback) return;
    std::lock_guard lock(device->callbacksMutex);
    if (std::find(device->callbacks.begin(), device->callbacks.end(), callback) == device->callbacks.end())
        device->callbacks.push_back(callback);
}

void MTUnregisterContactFrameCallback(MTDeviceRef device, MTContactFrameCallback callback) {
    if (!device) return;
    std::lock_guard lock(device->callbacksMutex);
    std::erase(device->callbacks, callback);
}

int32_t MTDeviceStart(MTDeviceRef device, int32_t mode) {
    if (!device || mode != 0) return EINVAL;
    return device->start();
}

int32_t MTDeviceStop(MTDeviceRef device) {
    if (!device) return EINVAL;
    device->stop();
    return 0;
}

bool MTDeviceIsRunning(MTDeviceRef device) {
    return device && device->alive.load();
}

bool MTDeviceIsBuiltIn(MTDeviceRef device) {
    return device && device->builtIn;
}

int32_t MTDeviceGetDeviceID(MTDeviceRef device, uint64_t* deviceID) {
    if (!device || !deviceID) return EINVAL;
    *deviceID = device->id;
    return 0;
}

const char* MTDeviceGetName(MTDeviceRef device) {
    return device ? device->facts.name.c_str() : nullptr;
}

int64_t MTDeviceGetPalmCount(MTDeviceRef device) {
    return device ? device->palms.load(std::memory_order_relaxed) : 0;
}

MTActuatorRef MTActuatorCreateFromDeviceID(uint64_t deviceID) {
    if (deviceID == 0) return nullptr;
    for (const Found& f : scanTouchpads())
        if (f.facts.forceFeedback && stableDeviceID(f.facts) == deviceID) return new MTActuator{f.path};
    return nullptr;
}

int32_t MTActuatorOpen(MTActuatorRef actuator) {
    if (!actuator) return EINVAL;
    if (actuator->fd >= 0) return 0;
    actuator->fd = open(actuator->path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (actuator->fd < 0) return errno;
    ff_effect effect{};
    effect.type = FF_RUMBLE;
    effect.id = -1;
    effect.replay.length = 20;
    effect.u.rumble.strong_magnitude = magnitudeFor(4);
    if (ioctl(actuator->fd, EVIOCSFF, &effect) < 0) {
        const int error = errno;
        close(actuator->fd);
        actuator->fd = -1;
        return error;
    }
    actuator->effect = effect.id;
    return 0;
}

int32_t MTActuatorActuate(MTActuatorRef actuator, int32_t actuationID, uint32_t, float, float) {
    if (!actuator || actuator->fd < 0 || actuator->effect < 0) return EINVAL;
    ff_effect effect{};
    effect.type = FF_RUMBLE;
    effect.id = static_cast<std::int16_t>(actuator->effect);
    effect.replay.length = actuationID == 6 ? 30 : 20;
    effect.u.rumble.strong_magnitude = magnitudeFor(actuationID);
    if (ioctl(actuator->fd, EVIOCSFF, &effect) < 0) return errno;
    input_event play{};
    play.type = EV_FF;
    play.code = static_cast<std::uint16_t>(actuator->effect);
    play.value = 1;
    if (write(actuator->fd, &play, sizeof play) != static_cast<ssize_t>(sizeof play))
        return errno ? errno : EIO;
    return 0;
}

void MTActuatorRelease(MTActuatorRef actuator) {
    if (!actuator) return;
    if (actuator->fd >= 0) {
        if (actuator->effect >= 0) ioctl(actuator->fd, EVIOCRMFF, actuator->effect);
        close(actuator->fd);
    }
    delete actuator;
}

} // extern "C"

extern "C" {

void MTTypingKeyDown(double time) {
    keyboards().keyWentDown(time);
}

void MTSetTypingFromOwner(bool present) {
    keyboards().setOwnerTells(present);
}

} // extern "C"
