// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "multitouch/RecordingReplay.h"
#include "multitouch/TouchpadFacts.h"
#include "multitouch/TouchpadScan.h"
#include "multitouch/Withholding.h"
#include "platform/MultitouchModule.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

struct libevdev;

namespace sorrelwick::multitouch {

class KeyboardWatch;

/// The keyboards whose typing every started touchpad reads, and to which the owner tells its own.
KeyboardWatch& keyboards();

} // namespace sorrelwick::multitouch

/// One touchpad of the module, a node under /dev/input or a recording played as one: its reader
/// thread, the callbacks it delivers frames to, and the hand-off of its descriptor to the
/// withholding, which grabs the pad and clones it while the owner's event tap asks for that.
struct MTDevice {
    std::string path; // empty for a replayed recording
    std::optional<sorrelwick::multitouch::RecordingReplay> replay;
    sorrelwick::multitouch::TouchpadFacts facts;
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
    sorrelwick::multitouch::DeviceForwarding forwarding;
    bool watchingKeys = false;
    std::atomic<std::int64_t> palms{0};

    static std::unique_ptr<MTDevice> found(sorrelwick::multitouch::FoundTouchpad pad);
    static std::unique_ptr<MTDevice> replaying(sorrelwick::multitouch::RecordingReplay replay);

    ~MTDevice() { stop(); }

    /// 0 once the reader runs (also when it ran already), else an errno.
    int start();
    /// Wakes and joins the reader and lets the pad go. Harmless when nothing runs.
    void stop();

private:
    void deliver(const sorrelwick::multitouch::FrameAssembler& assembler);
    void readEvdev(sorrelwick::multitouch::FrameAssembler assembler);
    /// Waits until `deadline` (monotonic) or a stop; true when stopped.
    bool waitUntil(double deadline);
};
