// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

/* The C interface of the multitouch module: a shared library opened at run time by path whose
 * functions are looked up by name. The real module reads Linux touchpads; tests load a fake one.
 * Every function may be absent from a given module; callers check each lookup. */

#include <stdbool.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(SORRELWICK_MT_BUILDING)
#define MT_EXPORT __attribute__((visibility("default")))
#else
#define MT_EXPORT
#endif

typedef struct MTDevice* MTDeviceRef;
typedef struct MTDeviceList* MTDeviceListRef;
typedef struct MTActuator* MTActuatorRef;

/* One finger of a frame, 96 bytes. Callers read only identifier (16), state (20), x (32) and y (36);
 * the other fields are the module's own. x and y run 0..1, y = 1 at the top edge of the pad. */
typedef struct MTTouch {
    int32_t frame;
    int32_t slot;
    double timestamp;
    int32_t identifier;
    int32_t state;
    int32_t rawX;
    int32_t rawY;
    float x;
    float y;
    float pressure;
    float reserved[13];
} MTTouch;

enum {
    /* On the pad but not a finger in use: a palm, a resting thumb, or a touch made while typing. */
    MTTouchStateResting = 2,
    MTTouchStateTouching = 4,
    /* Reported once, in the frame in which the finger left the surface. */
    MTTouchStateLifted = 7,
};

/* Called on the module's reader thread once per frame; the records live until it returns. */
typedef int32_t (*MTContactFrameCallback)(MTDeviceRef device, const MTTouch* touches, int32_t count,
                                          double timestamp, int32_t frame);

/* The touchpads present now, in a stable order. Release with MTDeviceListRelease. */
MT_EXPORT MTDeviceListRef MTDeviceCreateList(void);
MT_EXPORT int64_t MTDeviceListGetCount(MTDeviceListRef list);
/* Valid while the list lives; null outside 0..count-1. */
MT_EXPORT MTDeviceRef MTDeviceListGetDevice(MTDeviceListRef list, int64_t index);
/* Stops every device of the list that still runs. */
MT_EXPORT void MTDeviceListRelease(MTDeviceListRef list);

MT_EXPORT void MTRegisterContactFrameCallback(MTDeviceRef device, MTContactFrameCallback callback);
MT_EXPORT void MTUnregisterContactFrameCallback(MTDeviceRef device, MTContactFrameCallback callback);
/* Returns 0 once the device is read; mode must be 0. */
MT_EXPORT int32_t MTDeviceStart(MTDeviceRef device, int32_t mode);
/* Wakes and joins the reader; must not be called from a frame callback. */
MT_EXPORT int32_t MTDeviceStop(MTDeviceRef device);
/* False once the device has gone away (unplugged) or its recording has ended. */
MT_EXPORT bool MTDeviceIsRunning(MTDeviceRef device);
MT_EXPORT bool MTDeviceIsBuiltIn(MTDeviceRef device);
/* Writes the device's stable, non-zero id; returns 0 on success. */
MT_EXPORT int32_t MTDeviceGetDeviceID(MTDeviceRef device, uint64_t* deviceID);

/* The name the device gives itself (UTF-8, possibly empty); valid while its list lives. */
MT_EXPORT const char* MTDeviceGetName(MTDeviceRef device);

/* Contacts left out as palms (state MTTouchStateResting) since the device was last started. */
MT_EXPORT int64_t MTDeviceGetPalmCount(MTDeviceRef device);

/* Null when the device has no force feedback. */
MT_EXPORT MTActuatorRef MTActuatorCreateFromDeviceID(uint64_t deviceID);
MT_EXPORT int32_t MTActuatorOpen(MTActuatorRef actuator);
MT_EXPORT int32_t MTActuatorActuate(MTActuatorRef actuator, int32_t actuationID, uint32_t unused,
                                    float unused1, float unused2);
MT_EXPORT void MTActuatorRelease(MTActuatorRef actuator);

/* Withholding gesture touches: the running touchpads are grabbed and what is not a gesture is
 * re-injected through a virtual clone of each. After each frame is delivered, the module asks the
 * owner's verdict on it (MTFrame*); the physical left button is asked as a mouse event tap asks
 * (1 press, 2 release, 6 move while pressed; nonzero withholds it). Both run on the reader thread. */
enum {
    MTFramePass = 0,
    MTFrameHold = 1,
    MTFrameTapped = 2,
    MTFrameGestureFrozen = 3,
    MTFrameGesture = 4,
};
typedef struct MTWithholdHooks {
    void* context;
    int32_t (*frameVerdict)(void* context);
    int32_t (*buttonEvent)(void* context, int32_t type);
} MTWithholdHooks;

/* 0 once every running touchpad is grabbed with its clone, also those started later; otherwise an
 * errno and nothing is withheld: EBUSY (another program holds the pad), ENXIO (no touchpad runs), or
 * uinput's own (ENOENT, EACCES). */
MT_EXPORT int32_t MTWithholdStart(const MTWithholdHooks* hooks);
/* Lifts what the clones hold, destroys them and lets the pads go. */
MT_EXPORT void MTWithholdStop(void);
/* The same for a process that ends at once, whatever its threads are doing: takes no lock, frees
 * nothing and may be called from a signal handler. Nothing may be withheld afterwards. */
MT_EXPORT void MTWithholdAbandon(void);
/* false: a gesture's motion is not forwarded (the pointer stays still); true: it is again. */
MT_EXPORT void MTWithholdSetPointerAssociated(bool associated);

/* Typing the owner hears itself (an X11 session's raw key events) where the module may not read the
 * keyboards: a typing key (no modifier alone) went down at `time`, CLOCK_MONOTONIC seconds. */
MT_EXPORT void MTTypingKeyDown(double time);
/* true: the owner tells of typing, so the module does not report that it cannot see any. Before
 * the first device starts. */
MT_EXPORT void MTSetTypingFromOwner(bool present);

typedef void (*MTTypingKeyDownFn)(double);
typedef void (*MTSetTypingFromOwnerFn)(bool);
typedef MTDeviceListRef (*MTDeviceCreateListFn)(void);
typedef int64_t (*MTDeviceListGetCountFn)(MTDeviceListRef);
typedef MTDeviceRef (*MTDeviceListGetDeviceFn)(MTDeviceListRef, int64_t);
typedef void (*MTDeviceListReleaseFn)(MTDeviceListRef);
typedef void (*MTRegisterContactFrameCallbackFn)(MTDeviceRef, MTContactFrameCallback);
typedef void (*MTUnregisterContactFrameCallbackFn)(MTDeviceRef, MTContactFrameCallback);
typedef int32_t (*MTDeviceStartFn)(MTDeviceRef, int32_t);
typedef int32_t (*MTDeviceStopFn)(MTDeviceRef);
typedef bool (*MTDeviceIsRunningFn)(MTDeviceRef);
typedef bool (*MTDeviceIsBuiltInFn)(MTDeviceRef);
typedef int32_t (*MTDeviceGetDeviceIDFn)(MTDeviceRef, uint64_t*);
typedef const char* (*MTDeviceGetNameFn)(MTDeviceRef);
typedef int64_t (*MTDeviceGetPalmCountFn)(MTDeviceRef);
typedef MTActuatorRef (*MTActuatorCreateFromDeviceIDFn)(uint64_t);
typedef int32_t (*MTActuatorOpenFn)(MTActuatorRef);
typedef int32_t (*MTActuatorActuateFn)(MTActuatorRef, int32_t, uint32_t, float, float);
typedef void (*MTActuatorReleaseFn)(MTActuatorRef);
typedef int32_t (*MTWithholdStartFn)(const MTWithholdHooks*);
typedef void (*MTWithholdStopFn)(void);
typedef void (*MTWithholdAbandonFn)(void);
typedef void (*MTWithholdSetPointerAssociatedFn)(bool);

#ifdef __cplusplus
} /* extern "C" */
#endif

#ifdef __cplusplus
#include <cstddef>
static_assert(sizeof(MTTouch) == 96);
static_assert(offsetof(MTTouch, identifier) == 16 && offsetof(MTTouch, state) == 20);
static_assert(offsetof(MTTouch, x) == 32 && offsetof(MTTouch, y) == 36);
#endif
