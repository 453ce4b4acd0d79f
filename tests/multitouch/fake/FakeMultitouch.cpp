// SPDX-License-Identifier: GPL-3.0-or-later
// A multitouch module whose devices the test configures. Built in several variants, each without
// some functions (FAKE_MT_WITHOUT_<NAME>), to exercise the touch source's lookups.

#include "FakeMultitouchControl.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// C linkage and default visibility let the code under test find these functions by name with
// dlsym.
#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

// One configured device. index is its position in the device table when added, and gone marks it
// unplugged without clearing started. callbacks keeps each registration, duplicates included.
struct MTDevice {
    int index = 0;
    uint64_t id = 0;
    bool builtIn = false;
    int32_t getIDResult = 0;
    std::string name;
    bool started = false;
    bool gone = false;
    std::vector<MTContactFrameCallback> callbacks;
};

struct MTDeviceList {
    // Holds pointers only: the devices stay owned by the device tables and are not freed with the
    // list.
    std::vector<MTDevice*> devices;
};

struct MTActuator {
    uint64_t id;
};

namespace {

// The results MTActuatorOpen and MTActuatorActuate return for actuators made for this device ID.
struct ActuatorConfig {
    uint64_t id;
    int32_t openResult;
    int32_t actuateResult;
};

// Guards every table and the log. note() takes no lock itself, so it is called only while this is
// held.
std::recursive_mutex mutex;
std::vector<std::unique_ptr<MTDevice>> devices;
// Moved here, not destroyed, so device pointers handed out before a reset stay valid.
std::vector<std::unique_ptr<MTDevice>> retired; // a source may still hold them after a reset
std::vector<ActuatorConfig> actuators;
bool listFails = false;
int32_t startResult = 0;
// One space-separated word per call, in call order, for example list register:0 start:0:0 stop:0
// release.
std::string log;

void note(const std::string& word) {
    if (!log.empty()) log += ' ';
    log += word;
}

} // namespace

// After a reset, new devices get indexes from 0 again, and earlier device pointers point into the
// retired table.
FAKE_EXPORT void fakeMTReset(void) {
    std::lock_guard lock(mutex);
    for (auto& d : devices)
        retired.push_back(std::move(d));
    devices.clear();
    actuators.clear();
    listFails = false;
    startResult = 0;
    log.clear();
}

// Returns the new device's index, which the other fakeMT functions and the log words use. Its name
// is built from that index, for example Fake touchpad 0.
FAKE_EXPORT int fakeMTAddDevice(uint64_t deviceID, bool builtIn, int32_t getIDResult) {
    std::lock_guard lock(mutex);
    auto d = std::make_unique<MTDevice>();
    d->index = static_cast<int>(devices.size());
    d->id = deviceID;
    d->builtIn = builtIn;
    d->getIDResult = getIDResult;
    d->name = "Fake touchpad " + std::to_string(d->index);
    devices.push_back(std::move(d));
    return static_cast<int>(devices.size()) - 1;
}

// list makes MTDeviceCreateList return null. A nonzero start becomes MTDeviceStart's return value,
// and the device is then left unstarted.
FAKE_EXPORT void fakeMTSetFailures(bool list, int32_t start) {
    std::lock_guard lock(mutex);
    listFails = list;
    startResult = start;
}

// Delivers one frame to each registered callback, passing the timestamp and 0 as the last
// argument. It returns 0 without calling anything for a bad index, a device not started or an
// unplugged one.
FAKE_EXPORT int fakeMTPushFrame(int device, const MTTouch* touches, int32_t count, double timestamp) {
    std::vector<MTContactFrameCallback> callbacks;
    MTDevice* d = nullptr;
    {
        std::lock_guard lock(mutex);
        if (device < 0 || device >= static_cast<int>(devices.size())) return 0;
        d = devices[static_cast<std::size_t>(device)].get();
        if (!d->started || d->gone) return 0;
        // Copies the callbacks under the lock, then calls them with the lock released, so a
        // callback can block or make calls of its own.
        callbacks = d->callbacks;
    }
    for (auto cb : callbacks)
        cb(d, touches, count, timestamp, 0);
    // The number of callbacks called, so a doubled registration shows up as 2.
    return static_cast<int>(callbacks.size());
}

FAKE_EXPORT int fakeMTCallbackCount(int device) {
    std::lock_guard lock(mutex);
    return device >= 0 && device < static_cast<int>(devices.size())
               ? static_cast<int>(devices[static_cast<std::size_t>(device)]->callbacks.size())
               : 0;
}

FAKE_EXPORT bool fakeMTIsStarted(int device) {
    std::lock_guard lock(mutex);
    return device >= 0 && device < static_cast<int>(devices.size()) &&
           devices[static_cast<std::size_t>(device)]->started;
}

// gone is never cleared by the fake. The device then reports not running and ignores pushed
// frames, even though started is unchanged.
FAKE_EXPORT void fakeMTUnplug(int device) {
    std::lock_guard lock(mutex);
    if (device >= 0 && device < static_cast<int>(devices.size()))
        devices[static_cast<std::size_t>(device)]->gone = true;
}

FAKE_EXPORT void fakeMTSetActuator(uint64_t deviceID, int32_t openResult, int32_t actuateResult) {
    std::lock_guard lock(mutex);
    actuators.push_back({deviceID, openResult, actuateResult});
}

// The pointer refers to the log string, which changes with the next logged call or reset, so
// callers should copy the text before making another call.
FAKE_EXPORT const char* fakeMTLog(void) {
    std::lock_guard lock(mutex);
    return log.c_str();
}

#ifndef FAKE_MT_WITHOUT_CREATE_LIST
// The call is logged even when it fails. The list holds only the devices added so far, so later
// additions need a new list.
FAKE_EXPORT MTDeviceListRef MTDeviceCreateList(void) {
    std::lock_guard lock(mutex);
    note("list");
    if (listFails) return nullptr;
    auto* list = new MTDeviceList;
    for (auto& d : devices)
        list->devices.push_back(d.get());
    return list;
}
#endif

// Reads the list without the lock and treats a null list as empty.
FAKE_EXPORT int64_t MTDeviceListGetCount(MTDeviceListRef list) {
    return list ? static_cast<int64_t>(list->devices.size()) : 0;
}

// Null for a null list or any index outside 0 to count-1.
FAKE_EXPORT MTDeviceRef MTDeviceListGetDevice(MTDeviceListRef list, int64_t index) {
    if (!list || index < 0 || index >= static_cast<int64_t>(list->devices.size())) return nullptr;
    return list->devices[static_cast<std::size_t>(index)];
}

FAKE_EXPORT void MTDeviceListRelease(MTDeviceListRef list) {
    std::lock_guard lock(mutex);
    note("release");
    delete list;
}

#ifndef FAKE_MT_WITHOUT_REGISTER
// Registration is logged with the device index, for example register:0.
FAKE_EXPORT void MTRegisterContactFrameCallback(MTDeviceRef device, MTContactFrameCallback callback) {
    std::lock_guard lock(mutex);
    note("register:" + std::to_string(device->index));
    device->callbacks.push_back(callback); // duplicates kept, so a double registration shows
}
#endif

#ifndef FAKE_MT_WITHOUT_OPTIONAL
FAKE_EXPORT void MTUnregisterContactFrameCallback(MTDeviceRef device, MTContactFrameCallback callback) {
    std::lock_guard lock(mutex);
    note("unregister:" + std::to_string(device->index));
    // Removes only the first matching registration, so a doubled registration needs two unregister
    // calls.
    auto it = std::find(device->callbacks.begin(), device->callbacks.end(), callback);
    if (it != device->callbacks.end()) device->callbacks.erase(it);
}
#endif

#ifndef FAKE_MT_WITHOUT_START
// The log word carries index and mode, for example start:0:0. The call is logged even when the
// configured failure makes it return early.
FAKE_EXPORT int32_t MTDeviceStart(MTDeviceRef device, int32_t mode) {
    std::lock_guard lock(mutex);
    note("start:" + std::to_string(device->index) + ":" + std::to_string(mode));
    if (startResult != 0) return startResult;
    device->started = true;
    return 0;
}
#endif

#ifndef FAKE_MT_WITHOUT_STOP
// Always succeeds and is logged each time, so stopping twice shows as two stop words.
FAKE_EXPORT int32_t MTDeviceStop(MTDeviceRef device) {
    std::lock_guard lock(mutex);
    note("stop:" + std::to_string(device->index));
    device->started = false;
    return 0;
}
#endif

FAKE_EXPORT bool MTDeviceIsRunning(MTDeviceRef device) {
    std::lock_guard lock(mutex);
    // Both must hold: an unplugged device reports not running, even while started.
    return device->started && !device->gone;
}

#ifndef FAKE_MT_WITHOUT_OPTIONAL
FAKE_EXPORT bool MTDeviceIsBuiltIn(MTDeviceRef device) {
    return device->builtIn;
}

// The ID is written only when the configured result is 0. On failure *deviceID is left untouched.
FAKE_EXPORT int32_t MTDeviceGetDeviceID(MTDeviceRef device, uint64_t* deviceID) {
    if (device->getIDResult == 0) *deviceID = device->id;
    return device->getIDResult;
}

FAKE_EXPORT const char* MTDeviceGetName(MTDeviceRef device) {
    return device->name.c_str();
}

// Returns a new actuator if any configuration names this device ID, or null otherwise. The caller
// frees it with MTActuatorRelease.
FAKE_EXPORT MTActuatorRef MTActuatorCreateFromDeviceID(uint64_t deviceID) {
    std::lock_guard lock(mutex);
    note("actuator:" + std::to_string(deviceID));
    for (const auto& a : actuators)
        if (a.id == deviceID) return new MTActuator{deviceID};
    return nullptr;
}

// Returns the open result of the first configuration with this ID, or -1 if none is left, as after
// a reset.
FAKE_EXPORT int32_t MTActuatorOpen(MTActuatorRef actuator) {
    std::lock_guard lock(mutex);
    note("open");
    for (const auto& a : actuators)
        if (a.id == actuator->id) return a.openResult;
    return -1;
}

// Logs the actuation ID and adds :nonzero-arguments if any of the last three arguments is not
// zero. A call with ID 6 and zeros logs actuate:6, so tests can check the caller passes zeros.
FAKE_EXPORT int32_t MTActuatorActuate(MTActuatorRef actuator, int32_t actuationID, uint32_t unused, float f1,
                                      float f2) {
    std::lock_guard lock(mutex);
    note("actuate:" + std::to_string(actuationID) +
         (unused == 0 && f1 == 0.0f && f2 == 0.0f ? "" : ":nonzero-arguments"));
    for (const auto& a : actuators)
        if (a.id == actuator->id) return a.actuateResult;
    return -1;
}

// Logged as releaseActuator, so it stays distinct from the list's release word.
FAKE_EXPORT void MTActuatorRelease(MTActuatorRef actuator) {
    std::lock_guard lock(mutex);
    note("releaseActuator");
    delete actuator;
}
#endif
