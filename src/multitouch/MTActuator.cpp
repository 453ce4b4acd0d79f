// SPDX-License-Identifier: GPL-3.0-or-later
#include "multitouch/MTActuator.h"

#include "multitouch/TouchpadScan.h"

#include <cerrno>
#include <fcntl.h>
#include <linux/input.h>
#include <sys/ioctl.h>
#include <unistd.h>

using namespace sorrelwick::multitouch;

namespace {

// Id 3 gets the weakest rumble, 6 the strongest, and any other id the one in between, out of the
// 16-bit range 0..0xffff.
std::uint16_t magnitudeFor(std::int32_t actuationID) {
    switch (actuationID) {
    case 3:
        return 0x5000;
    case 6:
        return 0xe000;
    default:
        return 0x9000;
    }
}

} // namespace

std::unique_ptr<MTActuator> MTActuator::forDevice(std::uint64_t deviceID) {
    if (deviceID == 0) return nullptr;
    // Only a pad that has force feedback and the same stable id matches. The path is stored, and
    // the device is opened later by open().
    for (const FoundTouchpad& f : scanTouchpads())
        if (f.facts.forceFeedback && stableDeviceID(f.facts) == deviceID) {
            auto actuator = std::make_unique<MTActuator>();
            actuator->path = f.path;
            return actuator;
        }
    return nullptr;
}

MTActuator::~MTActuator() {
    if (fd >= 0) {
        // The uploaded effect is removed before the descriptor is closed.
        if (effect >= 0) ioctl(fd, EVIOCRMFF, effect);
        close(fd);
    }
}

int MTActuator::open() {
    if (fd >= 0) return 0;
    fd = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return errno;
    ff_effect uploaded{};
    uploaded.type = FF_RUMBLE;
    // An id of -1 asks the kernel for a new effect slot, whose id is kept in effect.
    uploaded.id = -1;
    uploaded.replay.length = 20;
    uploaded.u.rumble.strong_magnitude = magnitudeFor(4);
    if (ioctl(fd, EVIOCSFF, &uploaded) < 0) {
        const int error = errno;
        close(fd);
        // Resetting fd lets a later open try again instead of returning 0.
        fd = -1;
        return error;
    }
    effect = uploaded.id;
    return 0;
}

int MTActuator::actuate(std::int32_t actuationID) {
    if (fd < 0 || effect < 0) return EINVAL;
    ff_effect tick{};
    tick.type = FF_RUMBLE;
    tick.id = static_cast<std::int16_t>(effect);
    // Uploading with the existing id updates that effect in place: 30 ms for id 6, otherwise 20
    // ms.
    tick.replay.length = actuationID == 6 ? 30 : 20;
    tick.u.rumble.strong_magnitude = magnitudeFor(actuationID);
    if (ioctl(fd, EVIOCSFF, &tick) < 0) return errno;
    input_event play{};
    play.type = EV_FF;
    play.code = static_cast<std::uint16_t>(effect);
    play.value = 1;
    // A short write that leaves errno at 0 is reported as EIO.
    if (write(fd, &play, sizeof play) != static_cast<ssize_t>(sizeof play)) return errno ? errno : EIO;
    return 0;
}
