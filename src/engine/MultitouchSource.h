// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/Shared.h"
#include "platform/MultitouchModule.h"
#include "recogniser/Contact.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace sorrelwick {

/// The touch stream of one trackpad, read through the multitouch module. The module is opened once,
/// with immediate binding, when the source is made; its functions are looked up by name each time
/// they are needed, so a module lacking optional ones still works.
class MultitouchSource {
public:
    using FrameHandler = std::function<void(const std::vector<Contact>& contacts, double timestamp)>;

    /// Opens the module at `modulePath`; `frameworkHandle()` is null when that failed.
    explicit MultitouchSource(const std::string& modulePath);
    ~MultitouchSource();
    MultitouchSource(const MultitouchSource&) = delete;
    MultitouchSource& operator=(const MultitouchSource&) = delete;

    /// The instance the app uses: the installed one, else one on the module installed beside the
    /// executable.
    static MultitouchSource& shared() { return Shared<MultitouchSource>::get(); }
    static void setShared(MultitouchSource* source) { Shared<MultitouchSource>::install(source); }
    /// Where the app's module lives: a build setting relative to the running executable.
    static std::string defaultModulePath();

    /// Set before `start`; called on the module's thread for every frame, also empty ones.
    FrameHandler onFrame;

    /// (Re)starts the stream on the first built-in device, else the first device; true when one runs.
    bool start();
    /// Stops the stream; harmless when nothing runs.
    void stop();

    int deviceCount() const { return deviceCount_; }
    bool usingBuiltIn() const { return usingBuiltIn_; }
    std::uint64_t deviceID() const { return deviceID_; }
    /// The running device's own name; empty when nothing runs or the module does not tell.
    const std::string& deviceName() const { return deviceName_; }
    /// True while a device is held and the module has not reported it gone.
    bool isRunning() const;
    void* frameworkHandle() const { return handle_; }
    /// Contacts the running device left out as palms, thumbs or touches made while typing since it
    /// started; after a stop, those of the device that ran last. 0 when the module does not count them.
    std::int64_t palmContacts() const;
    /// Typing heard outside the module (a typing key down at `time`, CLOCK_MONOTONIC seconds), for
    /// telling palms from fingers where the module cannot read the keyboards. Any thread.
    void typingKeyDown(double time) const;
    /// Whether typing will be told that way; before `start`.
    void setTypingFromOwner(bool present) const;

    /// Turns a frame's records into contacts and hands them to `onFrame`. Public for the module's
    /// C callback and for benchmarks. One frame at a time: the contacts live in a buffer that the
    /// next frame reuses.
    void deliver(const MTTouch* records, std::int32_t count, double timestamp) const;
    /// Replaces `out` by one contact per record, in record order; `out` keeps its storage.
    static void decode(const MTTouch* records, std::int32_t count, std::vector<Contact>& out);

private:
    template <class Fn>
    Fn lookup(const char* name) const;
    void closeRunning();

    void* handle_ = nullptr;
    int deviceCount_ = 0;
    bool usingBuiltIn_ = false;
    std::uint64_t deviceID_ = 0;
    std::string deviceName_;
    MTDeviceListRef list_ = nullptr;
    MTDeviceRef device_ = nullptr;
    std::int64_t stoppedPalms_ = 0;
    mutable std::vector<Contact> contacts_; // deliver's, reused from frame to frame
};

/// On the module at `defaultModulePath()`.
template <>
MultitouchSource& Shared<MultitouchSource>::fallback();

} // namespace sorrelwick
