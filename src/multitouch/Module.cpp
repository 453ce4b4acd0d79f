// SPDX-License-Identifier: GPL-3.0-or-later
// The multitouch module's C interface: touchpads under /dev/input read through libevdev, one reader
// thread per started device, plus an optional replay device for reproducing recordings. Each call
// hands over to the device or the actuator it names.

#include "multitouch/KeyboardReader.h"
#include "multitouch/MTActuator.h"
#include "multitouch/MTDevice.h"
#include "multitouch/RecordingReplay.h"
#include "multitouch/TouchpadScan.h"
#include "platform/MultitouchModule.h"

#include <algorithm>
#include <cerrno>
#include <memory>
#include <vector>

using namespace sorrelwick::multitouch;

// The list owns every device through a unique_ptr, so each MTDeviceRef handed out stays valid
// until the list is released; destroying a device runs its destructor, which calls stop.
struct MTDeviceList {
    std::vector<std::unique_ptr<MTDevice>> devices;
};

extern "C" {

MTDeviceListRef MTDeviceCreateList(void) {
    auto list = std::make_unique<MTDeviceList>();
    // The replay device, when the environment asks for one, is pushed first and so sits at index
    // 0, ahead of the scanned pads.
    if (auto replay = RecordingReplay::fromEnvironment())
        list->devices.push_back(MTDevice::replaying(std::move(*replay)));
    for (FoundTouchpad& pad : scanTouchpads())
        list->devices.push_back(MTDevice::found(std::move(pad)));
    // Ownership passes to the caller, who frees the list and all its devices with
    // MTDeviceListRelease.
    return list.release();
}

int64_t MTDeviceListGetCount(MTDeviceListRef list) {
    return list ? static_cast<int64_t>(list->devices.size()) : 0;
}

MTDeviceRef MTDeviceListGetDevice(MTDeviceListRef list, int64_t index) {
    // A null list, a negative index or one past the end answers null instead of failing.
    if (!list || index < 0 || index >= static_cast<int64_t>(list->devices.size())) return nullptr;
    return list->devices[static_cast<std::size_t>(index)].get();
}

// Deleting the list destroys each device, and each destructor calls stop, so every reader thread
// is joined before this returns; a null list is a no-op.
void MTDeviceListRelease(MTDeviceListRef list) {
    delete list;
}

// A null callback is ignored, and a function already registered is not added again, so it never
// receives the same frame twice.
void MTRegisterContactFrameCallback(MTDeviceRef device, MTContactFrameCallback callback) {
    if (!device || !callback) return;
    std::lock_guard lock(device->callbacksMutex);
    if (std::find(device->callbacks.begin(), device->callbacks.end(), callback) == device->callbacks.end())
        device->callbacks.push_back(callback);
}

// std::erase removes every copy; removing a callback that was never registered changes nothing.
void MTUnregisterContactFrameCallback(MTDeviceRef device, MTContactFrameCallback callback) {
    if (!device) return;
    std::lock_guard lock(device->callbacksMutex);
    std::erase(device->callbacks, callback);
}

// Only mode 0 is accepted; any other mode gives EINVAL without touching the device, and start
// itself answers 0 when the reader already runs.
int32_t MTDeviceStart(MTDeviceRef device, int32_t mode) {
    if (!device || mode != 0) return EINVAL;
    return device->start();
}

int32_t MTDeviceStop(MTDeviceRef device) {
    if (!device) return EINVAL;
    device->stop();
    return 0;
}

// alive is atomic, so this may be asked from any thread while the reader runs.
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

// A relaxed load is enough: the count is read on its own and orders no other data.
int64_t MTDeviceGetPalmCount(MTDeviceRef device) {
    return device ? device->palms.load(std::memory_order_relaxed) : 0;
}

MTActuatorRef MTActuatorCreateFromDeviceID(uint64_t deviceID) {
    return MTActuator::forDevice(deviceID).release();
}

int32_t MTActuatorOpen(MTActuatorRef actuator) {
    if (!actuator) return EINVAL;
    return actuator->open();
}

// The two floats and the unsigned argument are ignored; only actuationID reaches the actuator.
int32_t MTActuatorActuate(MTActuatorRef actuator, int32_t actuationID, uint32_t, float, float) {
    if (!actuator) return EINVAL;
    return actuator->actuate(actuationID);
}

void MTActuatorRelease(MTActuatorRef actuator) {
    delete actuator;
}

// Goes to the shared keyboard watch that every started touchpad reads.
void MTTypingKeyDown(double time) {
    keyboards().keyWentDown(time);
}

void MTSetTypingFromOwner(bool present) {
    keyboards().setOwnerTells(present);
}

} // extern "C"
