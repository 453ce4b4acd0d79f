// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "multitouch/fake/FakeMultitouchControl.h"

#include <dlfcn.h>
#include <stdexcept>
#include <string>

/// The fake multitouch module of one variant, with its control functions. Opening it here and in
/// the touch source gives the same loaded copy, so both see the same devices.
class FakeModule {
public:
    // The initialiser of handle_ reads path, so path must stay declared before handle_. If dlopen
    // fails, the constructor throws with the dlerror text. Each control function is then looked
    // up, and any missing one also throws. The module's reset is called last, so every fixture
    // begins from that reset state.
    explicit FakeModule(const std::string& variant = "sorrelwick_fake_multitouch")
        : path(std::string(FAKE_MT_DIR) + "/lib" + variant + ".so"), handle_(dlopen(path.c_str(), RTLD_NOW)) {
        if (!handle_) throw std::runtime_error(dlerror());
        reset = get<FakeMTResetFn>("fakeMTReset");
        addDevice = get<FakeMTAddDeviceFn>("fakeMTAddDevice");
        setFailures = get<FakeMTSetFailuresFn>("fakeMTSetFailures");
        push = get<FakeMTPushFrameFn>("fakeMTPushFrame");
        callbackCount = get<FakeMTCallbackCountFn>("fakeMTCallbackCount");
        isStarted = get<FakeMTIsStartedFn>("fakeMTIsStarted");
        unplug = get<FakeMTUnplugFn>("fakeMTUnplug");
        setActuator = get<FakeMTSetActuatorFn>("fakeMTSetActuator");
        logFn_ = get<FakeMTLogFn>("fakeMTLog");
        reset();
    }
    // Copying is deleted, so each handle is closed exactly once, by the one object that opened it.
    ~FakeModule() { dlclose(handle_); }
    FakeModule(const FakeModule&) = delete;
    FakeModule& operator=(const FakeModule&) = delete;

    // The log text comes through a private pointer, so tests can only read it, never replace the
    // function.
    std::string log() const { return logFn_(); }

    const std::string path;
    FakeMTResetFn reset;
    FakeMTAddDeviceFn addDevice;
    FakeMTSetFailuresFn setFailures;
    FakeMTPushFrameFn push;
    FakeMTCallbackCountFn callbackCount;
    FakeMTIsStartedFn isStarted;
    FakeMTUnplugFn unplug;
    FakeMTSetActuatorFn setActuator;

private:
    // This looks the symbol up in this module's handle and casts it to the caller's function type.
    // The exception names the missing symbol, so a variant built without a control function fails
    // at construction rather than at its first call.
    template <class Fn>
    Fn get(const char* name) {
        auto fn = reinterpret_cast<Fn>(dlsym(handle_, name));
        if (!fn) throw std::runtime_error(std::string("fake module lacks ") + name);
        return fn;
    }
    void* handle_;
    FakeMTLogFn logFn_;
};
