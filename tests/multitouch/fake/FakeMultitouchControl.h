// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Control functions of the fake multitouch module, looked up by tests beside the module's own.

#include "platform/MultitouchModule.h"

#include <stdint.h>

extern "C" {

typedef void (*FakeMTResetFn)(void);
/// Adds a device named "Fake touchpad <index>"; returns its index. getIDResult is what MTDeviceGetDeviceID
/// returns for it.
typedef int (*FakeMTAddDeviceFn)(uint64_t deviceID, bool builtIn, int32_t getIDResult);
/// Makes MTDeviceCreateList answer null (listFails) and MTDeviceStart answer startResult.
typedef void (*FakeMTSetFailuresFn)(bool listFails, int32_t startResult);
/// Calls the callbacks registered on a started device, as the module's thread would; returns how many.
typedef int (*FakeMTPushFrameFn)(int device, const MTTouch* touches, int32_t count, double timestamp);
typedef int (*FakeMTCallbackCountFn)(int device);
typedef bool (*FakeMTIsStartedFn)(int device);
/// Marks a device as gone (unplugged).
typedef void (*FakeMTUnplugFn)(int device);
/// Makes an actuator available for a device id, with the results of opening and actuating it.
typedef void (*FakeMTSetActuatorFn)(uint64_t deviceID, int32_t openResult, int32_t actuateResult);
/// The calls made so far, one word per call ("start:1", "actuate:4", ...), space separated.
typedef const char* (*FakeMTLogFn)(void);
}
