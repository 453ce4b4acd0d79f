// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "multitouch/ForwardingPolicy.h"
#include "multitouch/UinputClone.h"
#include "platform/MultitouchModule.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

struct input_event;

namespace sorrelwick::multitouch {

/// The grab, the clone and the forwarding policy of one running touchpad, while withholding is on.
/// The reader thread feeds it; `begin`, `end` and the pointer switch come from any thread.
class DeviceForwarding {
public:
    /// Grabs the pad read through `fd` (opened from `path`) and makes its clone: 0 or an errno.
    int begin(int fd, const std::string& path, const MTWithholdHooks& hooks, bool associated);
    /// Lifts what the clone holds, destroys it and releases the grab. Harmless when not begun.
    void end(double time);
    void setPointerAssociated(bool associated);

    /// Reader thread: one event read from the pad.
    void event(const input_event& ev);
    /// Reader thread: the frame that the last SYN_REPORT completed has reached the owner.
    void frameDelivered();
    /// Reader thread: when `tick` is wanted without a frame from the pad (the pad's clock).
    std::optional<double> deadline();
    void tick(double now);

private:
    std::mutex mutex_;
    int fd_ = -1;
    MTWithholdHooks hooks_{};
    std::unique_ptr<UinputClone> clone_;
    std::unique_ptr<ForwardingPolicy> policy_;
};

/// Which running pads are withheld: started by the owner's event tap, kept for pads started later.
class Withholding {
public:
    int start(const MTWithholdHooks& hooks);
    void stop(double time);
    void setPointerAssociated(bool associated);

    void deviceStarted(DeviceForwarding* device, int fd, const std::string& path);
    void deviceStopped(DeviceForwarding* device, double time);

private:
    struct Running {
        DeviceForwarding* device;
        int fd;
        std::string path;
    };
    std::mutex mutex_;
    bool on_ = false;
    bool associated_ = true;
    MTWithholdHooks hooks_{};
    std::vector<Running> running_;
};

Withholding& withholding();

} // namespace sorrelwick::multitouch
