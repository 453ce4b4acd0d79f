// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <memory>
#include <string>

/// The force feedback of a touchpad that has it: one rumble effect uploaded on open and played,
/// stronger or weaker, for each haptic tick.
struct MTActuator {
    std::string path;
    int fd = -1;
    int effect = -1;

    /// The actuator of the touchpad with this stable id; none when no such pad has force feedback.
    static std::unique_ptr<MTActuator> forDevice(std::uint64_t deviceID);

    ~MTActuator();

    /// 0 once the effect is uploaded (also when it was already), else an errno.
    int open();
    /// Plays one tick; 0 or an errno.
    int actuate(std::int32_t actuationID);
};
