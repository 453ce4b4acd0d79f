// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/MultitouchSource.h"
#include "core/Log.h"

#include <array>
#include <cstring>
#include <dlfcn.h>
#include <mutex>
#include <unistd.h>

#ifndef SORRELWICK_MULTITOUCH_MODULE
// A relative setting is resolved against the executable's directory by defaultModulePath; a build
// may define its own.
#define SORRELWICK_MULTITOUCH_MODULE "../lib/sorrelwick/libsorrelwick-multitouch.so"
#endif

namespace sorrelwick {
namespace {

// The module's callback carries only the device, so started devices are mapped to their sources.
struct Route {
    MTDeviceRef device;
    const MultitouchSource* source;
};
std::mutex routesMutex;
// Sixteen slots guarded by routesMutex; an empty slot has a null device.
std::array<Route, 16> routes{};

void addRoute(MTDeviceRef device, const MultitouchSource* source) {
    std::lock_guard lock(routesMutex);
    // Takes the first free slot. When all sixteen are taken, the route is not added and that
    // device's frames reach no source.
    for (Route& r : routes)
        if (!r.device) {
            r = {device, source};
            return;
        }
}

// Clears every slot of this source, whatever device it held.
void removeRoutes(const MultitouchSource* source) {
    std::lock_guard lock(routesMutex);
    for (Route& r : routes)
        if (r.source == source) r = {};
}

std::int32_t frameCallback(MTDeviceRef device, const MTTouch* touches, std::int32_t count, double timestamp,
                           std::int32_t) {
    const MultitouchSource* source = nullptr;
    {
        std::lock_guard lock(routesMutex);
        // The lock is released before delivery, so the frame handler runs without holding
        // routesMutex. If two slots match, the last one wins.
        for (const Route& r : routes)
            if (r.device == device) source = r.source;
    }
    if (source) source->deliver(touches, count, timestamp);
    return 0;
}

// memcpy reads the bytes without requiring the record to be aligned for an int.
std::int32_t readInt(const unsigned char* p) {
    std::int32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

float readFloat(const unsigned char* p) {
    float v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

} // namespace

MultitouchSource::MultitouchSource(const std::string& modulePath) {
    contacts_.reserve(16); // more than a hand; a bigger frame grows it once
    handle_ = dlopen(modulePath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
        const char* error = dlerror();
        // dlerror can return null; the path is then logged instead. The source still exists, but
        // start returns false.
        Log::warning(std::string("no touchpad access: ") + (error ? error : modulePath.c_str()));
    }
}

MultitouchSource::~MultitouchSource() {
    stop();
    if (handle_) dlclose(handle_);
}

template <>
MultitouchSource& Shared<MultitouchSource>::fallback() {
    static MultitouchSource source(MultitouchSource::defaultModulePath());
    return source;
}

std::string MultitouchSource::defaultModulePath() {
    const std::string relative = SORRELWICK_MULTITOUCH_MODULE;
    if (!relative.empty() && relative.front() == '/') return relative;
    std::array<char, 4096> exe{};
    // One byte is held back so the buffer stays zero-terminated. A failed read returns the
    // relative path unchanged.
    const ssize_t n = readlink("/proc/self/exe", exe.data(), exe.size() - 1);
    if (n <= 0) return relative;
    std::string dir(exe.data(), static_cast<std::size_t>(n));
    // Keeps the trailing slash: /opt/app/bin/sorrelwick becomes /opt/app/bin/, then gets the
    // relative path appended. With no slash, npos + 1 is 0 and the whole name is erased, leaving
    // the relative path alone.
    dir.erase(dir.find_last_of('/') + 1);
    return dir + relative;
}

template <class Fn>
Fn MultitouchSource::lookup(const char* name) const {
    return handle_ ? reinterpret_cast<Fn>(dlsym(handle_, name)) : nullptr;
}

void MultitouchSource::closeRunning() {
    if (device_ && handle_) {
        // The callback is unregistered before the device is stopped, and only when the stop
        // function exists.
        if (auto stopDevice = lookup<MTDeviceStopFn>("MTDeviceStop")) {
            if (auto unregister =
                    lookup<MTUnregisterContactFrameCallbackFn>("MTUnregisterContactFrameCallback"))
                unregister(device_, frameCallback);
            stopDevice(device_);
        }
    }
    // Still valid until the list goes: the device's count stays readable after a stop.
    if (device_ && handle_)
        if (auto palms = lookup<MTDeviceGetPalmCountFn>("MTDeviceGetPalmCount"))
            stoppedPalms_ = palms(device_);
    // Routes go even when the stop functions are missing, so later frames for this device find no
    // source in frameCallback.
    removeRoutes(this);
    if (list_) {
        if (auto release = lookup<MTDeviceListReleaseFn>("MTDeviceListRelease")) release(list_);
    }
    list_ = nullptr;
    device_ = nullptr;
}

bool MultitouchSource::start() {
    closeRunning();
    // The palm total and name of an earlier run are cleared before trying again.
    stoppedPalms_ = 0;
    deviceName_.clear();
    if (!handle_) return false;
    const auto createList = lookup<MTDeviceCreateListFn>("MTDeviceCreateList");
    const auto registerCallback = lookup<MTRegisterContactFrameCallbackFn>("MTRegisterContactFrameCallback");
    const auto startDevice = lookup<MTDeviceStartFn>("MTDeviceStart");
    const auto count = lookup<MTDeviceListGetCountFn>("MTDeviceListGetCount");
    const auto at = lookup<MTDeviceListGetDeviceFn>("MTDeviceListGetDevice");
    const auto isBuiltIn = lookup<MTDeviceIsBuiltInFn>("MTDeviceIsBuiltIn");
    // MTDeviceIsBuiltIn is optional: without it, the first device in the list is taken.
    if (!createList || !registerCallback || !startDevice || !count || !at) return false;

    list_ = createList();
    if (!list_) return false;
    const std::int64_t n = count(list_);
    // A negative count from the module is stored as 0.
    deviceCount_ = static_cast<int>(std::max<std::int64_t>(0, n));
    if (deviceCount_ == 0) return false;

    MTDeviceRef chosen = nullptr;
    usingBuiltIn_ = false;
    if (isBuiltIn) {
        for (std::int64_t i = 0; i < n && !chosen; ++i) {
            MTDeviceRef d = at(list_, i);
            if (d && isBuiltIn(d)) {
                chosen = d;
                usingBuiltIn_ = true;
            }
        }
    }
    if (!chosen) chosen = at(list_, 0);
    if (!chosen) return false;

    if (const auto getID = lookup<MTDeviceGetDeviceIDFn>("MTDeviceGetDeviceID")) {
        std::uint64_t id = 0;
        // A non-zero result keeps whatever id was stored before.
        if (getID(chosen, &id) == 0) deviceID_ = id;
    }

    // The route exists before the callback is registered, so the very first frame already finds
    // this source.
    addRoute(chosen, this);
    registerCallback(chosen, frameCallback);
    // A non-zero result means failure. device_ stays null, while list_ stays held until the next
    // closeRunning releases it.
    if (startDevice(chosen, 0) != 0) {
        // A device that cannot be read is not running, whatever was registered.
        if (auto unregister = lookup<MTUnregisterContactFrameCallbackFn>("MTUnregisterContactFrameCallback"))
            unregister(chosen, frameCallback);
        removeRoutes(this);
        return false;
    }
    device_ = chosen;
    if (const auto getName = lookup<MTDeviceGetNameFn>("MTDeviceGetName"))
        if (const char* name = getName(chosen)) deviceName_ = name;
    return true;
}

void MultitouchSource::stop() {
    closeRunning();
}

bool MultitouchSource::isRunning() const {
    if (!device_) return false;
    const auto running = lookup<MTDeviceIsRunningFn>("MTDeviceIsRunning");
    // A module without MTDeviceIsRunning is taken to mean the held device runs.
    return !running || running(device_);
}

std::int64_t MultitouchSource::palmContacts() const {
    // After a stop, this is the count closeRunning read from the last device; it is 0 when start
    // cleared it and nothing ran since.
    if (!device_) return stoppedPalms_;
    const auto count = lookup<MTDeviceGetPalmCountFn>("MTDeviceGetPalmCount");
    return count ? count(device_) : 0;
}

void MultitouchSource::typingKeyDown(double time) const {
    if (const auto tell = lookup<MTTypingKeyDownFn>("MTTypingKeyDown")) tell(time);
}

void MultitouchSource::setTypingFromOwner(bool present) const {
    if (const auto tell = lookup<MTSetTypingFromOwnerFn>("MTSetTypingFromOwner")) tell(present);
}

void MultitouchSource::decode(const MTTouch* records, std::int32_t count, std::vector<Contact>& out) {
    out.clear();
    // Null records or a non-positive count leave out empty.
    if (!records || count <= 0) return;
    out.reserve(static_cast<std::size_t>(count));
    const auto* bytes = reinterpret_cast<const unsigned char*>(records);
    for (std::int32_t i = 0; i < count; ++i) {
        // Each record is taken as 96 bytes wide. Two ints and two floats are read at fixed offsets
        // within it, in the order Contact's constructor takes them.
        const unsigned char* r = bytes + static_cast<std::size_t>(i) * 96;
        out.emplace_back(readInt(r + 16), readInt(r + 20), readFloat(r + 32), readFloat(r + 36));
    }
}

void MultitouchSource::deliver(const MTTouch* records, std::int32_t count, double timestamp) const {
    // With no handler, the frame is not even decoded.
    if (!onFrame) return;
    decode(records, count, contacts_);
    // contacts_ is overwritten by the next frame, so the handler must not keep the reference past
    // this call.
    onFrame(contacts_, timestamp);
}

} // namespace sorrelwick
