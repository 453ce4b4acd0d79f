// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/input/LinuxEventTap.h"

#include "core/Log.h"
#include "platform/MultitouchModule.h"

#include <cerrno>
#include <cstring>
#include <dlfcn.h>
#include <string>

namespace sorrelwick {

// askVerdict casts FrameVerdict straight to the module's integer, so both sets of numbers must
// stay equal.
static_assert(MTFramePass == static_cast<int>(FrameVerdict::pass) &&
              MTFrameHold == static_cast<int>(FrameVerdict::hold) &&
              MTFrameTapped == static_cast<int>(FrameVerdict::tapped) &&
              MTFrameGestureFrozen == static_cast<int>(FrameVerdict::gestureFrozen) &&
              MTFrameGesture == static_cast<int>(FrameVerdict::gesture));

namespace {

// The result is null both for a null module and for a symbol the module does not export.
template <class Fn>
Fn lookup(void* module, const char* name) {
    return module ? reinterpret_cast<Fn>(dlsym(module, name)) : nullptr;
}

} // namespace

LinuxEventTap::LinuxEventTap(void* module) : module_(module) {}

// Stopping here keeps the module from calling the hooks, which hold this object's address, after
// it is gone.
LinuxEventTap::~LinuxEventTap() {
    stop();
}

void LinuxEventTap::stop() {
    if (!created_) return;
    // created_ is cleared even when the module has no stop function.
    if (auto stopFn = lookup<MTWithholdStopFn>(module_, "MTWithholdStop")) stopFn();
    created_ = false;
}

LinuxEventTap::Abandon LinuxEventTap::abandon() const {
    return lookup<MTWithholdAbandonFn>(module_, "MTWithholdAbandon");
}

// Any code not listed here gives null, and create then logs the system's strerror text instead.
const char* LinuxEventTap::explain(int error) {
    switch (error) {
    case EBUSY:
        return "another program holds the touchpad for itself; gesture clicks reach other applications "
               "until it lets go";
    case ENXIO:
        return "no touchpad is running; gesture clicks will be held back once one is";
    case ENOENT:
    case ENODEV:
        return "/dev/uinput is missing (load the uinput kernel module); gesture clicks and slides also "
               "reach other applications";
    case EACCES:
    case EPERM:
        return "/dev/uinput cannot be written by this user; gesture clicks and slides also reach other "
               "applications (see the permissions help page)";
    case ENOSYS:
        return "this touchpad module cannot hold back gesture touches; gesture clicks reach other "
               "applications";
    default:
        return nullptr;
    }
}

// The event types are not used. The handler is stored before start, because the hooks passed to
// the module point at this object and its handler.
bool LinuxEventTap::create(std::initializer_list<EventType>, Handler handler) {
    if (created_) return true;
    auto start = lookup<MTWithholdStartFn>(module_, "MTWithholdStart");
    handler_ = std::move(handler);
    const MTWithholdHooks hooks{this, &askVerdict, &askButton}; // the module keeps a copy
    // A module without the start function is treated as ENOSYS, which gives the cannot-hold-back
    // message.
    const int error = start ? start(&hooks) : ENOSYS;
    if (error == 0) {
        created_ = true;
        lastError_ = 0;
        Log::info("gesture touches are held back from other applications");
        return true;
    }
    // Retries that fail for the same reason log nothing; a success resets lastError_, so a later
    // failure is logged again.
    if (error != lastError_) {
        lastError_ = error;
        const char* why = explain(error);
        Log::warning(why ? std::string(why)
                         : "gesture touches cannot be held back: " + std::string(std::strerror(error)));
    }
    return false;
}

std::int32_t LinuxEventTap::askVerdict(void* context) {
    auto* tap = static_cast<LinuxEventTap*>(context);
    // With no verdict source set, every frame passes.
    return static_cast<std::int32_t>(tap->verdict_ ? tap->verdict_() : FrameVerdict::pass);
}

std::int32_t LinuxEventTap::askButton(void* context, std::int32_t type) {
    auto* tap = static_cast<LinuxEventTap*>(context);
    // Only types 1, 2 and 6 reach the handler, answering 1 when it returns true; any other type,
    // or no handler, answers 0.
    if (!tap->handler_) return 0;
    switch (type) {
    case 1:
    case 2:
    case 6:
        return tap->handler_(static_cast<EventType>(type)) ? 1 : 0;
    default:
        return 0;
    }
}

} // namespace sorrelwick
