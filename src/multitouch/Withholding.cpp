// SPDX-License-Identifier: GPL-3.0-or-later
#include "multitouch/Withholding.h"

#include "core/Log.h"
#include "core/MonotonicClock.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <libevdev/libevdev.h>
#include <unistd.h>

namespace sorrelwick::multitouch {

// Returns 0 at once when already begun. Otherwise it grabs the pad before anything else, and each
// failure undoes what was done so far (closes the second descriptor, frees the reading, releases
// the grab) and returns the errno. That leaves policy_ null, so a later call can try again.
int DeviceForwarding::begin(int fd, const std::string& path, const MTWithholdHooks& hooks, bool associated) {
    std::lock_guard lock(mutex_);
    if (policy_) return 0;
    if (const int rc = grabDevice(fd)) return rc;
    // The clone is made from a reading of its own: the reader thread owns the other one.
    const int own = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    libevdev* dev = nullptr;
    if (own < 0 || libevdev_new_from_fd(own, &dev) != 0) {
        // A failed open reports its own errno, and a failed libevdev reading reports EIO.
        const int error = own < 0 ? errno : EIO;
        if (own >= 0) ::close(own);
        releaseDevice(fd);
        return error;
    }
    int error = 0;
    clone_ = UinputClone::create(dev, error);
    if (!clone_) {
        libevdev_free(dev);
        ::close(own);
        releaseDevice(fd);
        return error;
    }
    // The button callback reads hooks_ through `this` each time it runs, so the hooks stored here
    // are the ones it uses. It reports true only when a button hook exists and returns nonzero.
    hooks_ = hooks;
    policy_ = std::make_unique<ForwardingPolicy>(*clone_, [this](ButtonEvent e) {
        return hooks_.buttonEvent && hooks_.buttonEvent(hooks_.context, static_cast<std::int32_t>(e)) != 0;
    });
    // Seeding from the pad's present state tells the policy what is already down when forwarding
    // begins. padState reads `dev`, so `dev` is freed only afterwards.
    policy_->seed(padState(dev));
    policy_->setPointerAssociated(associated);
    libevdev_free(dev);
    ::close(own);
    // fd_ is set only on success and is the descriptor that end releases.
    fd_ = fd;
    return 0;
}

void DeviceForwarding::end(double time) {
    std::lock_guard lock(mutex_);
    if (!policy_) return;
    // Lifts held touches through the clone while it still exists. The policy is reset before the
    // clone because it holds a reference to `*clone_`.
    policy_->liftAll(time);
    policy_.reset();
    clone_.reset();
    releaseDevice(fd_);
    fd_ = -1;
}

void DeviceForwarding::setPointerAssociated(bool associated) {
    std::lock_guard lock(mutex_);
    if (policy_) policy_->setPointerAssociated(associated);
}

void DeviceForwarding::event(const input_event& ev) {
    std::lock_guard lock(mutex_);
    if (!policy_) return;
    // The kernel timestamp is turned into seconds, so sec 12 and usec 500000 give 12.5.
    policy_->event({static_cast<double>(ev.input_event_sec) + static_cast<double>(ev.input_event_usec) * 1e-6,
                    ev.type, ev.code, ev.value});
}

void DeviceForwarding::frameDelivered() {
    std::lock_guard lock(mutex_);
    if (!policy_ || !policy_->frameWaiting()) return;
    // The verdict hook is asked only when the policy has a completed frame waiting, and a missing
    // hook means pass.
    std::int32_t verdict = hooks_.frameVerdict ? hooks_.frameVerdict(hooks_.context) : MTFramePass;
    // A value from the hook outside pass..gesture becomes pass, so the cast below stays inside
    // FrameVerdict.
    if (verdict < MTFramePass || verdict > MTFrameGesture) verdict = MTFramePass;
    policy_->endFrame(static_cast<FrameVerdict>(verdict));
}

std::optional<double> DeviceForwarding::deadline() {
    std::lock_guard lock(mutex_);
    return policy_ ? policy_->deadline() : std::nullopt;
}

void DeviceForwarding::tick(double now) {
    std::lock_guard lock(mutex_);
    if (policy_) policy_->tick(now);
}

int Withholding::start(const MTWithholdHooks& hooks) {
    std::lock_guard lock(mutex_);
    if (on_) return 0;
    // ENXIO when no pad is running. on_ stays false, so pads started later are not withheld.
    if (running_.empty()) return ENXIO;
    for (const Running& r : running_) {
        if (const int rc = r.device->begin(r.fd, r.path, hooks, associated_)) {
            // All or nothing: on any failure every running pad gets end, including those never
            // begun, which end ignores.
            for (const Running& begun : running_)
                begun.device->end(monotonicNow());
            return rc;
        }
    }
    // Kept so that deviceStarted can begin pads that start while withholding is on.
    hooks_ = hooks;
    on_ = true;
    return 0;
}

void Withholding::stop(double time) {
    std::lock_guard lock(mutex_);
    on_ = false;
    for (const Running& r : running_)
        r.device->end(time);
}

void Withholding::setPointerAssociated(bool associated) {
    std::lock_guard lock(mutex_);
    associated_ = associated;
    for (const Running& r : running_)
        r.device->setPointerAssociated(associated);
}

void Withholding::deviceStarted(DeviceForwarding* device, int fd, const std::string& path) {
    std::lock_guard lock(mutex_);
    // Recorded even while off, so a later start covers this pad. If begin fails here, the pad
    // stays listed but unwithheld.
    running_.push_back({device, fd, path});
    if (!on_) return;
    if (const int rc = device->begin(fd, path, hooks_, associated_))
        Log::warning("touchpad module: cannot hold back gesture touches on " + path + ": " +
                     std::strerror(rc) + "; they also reach other applications until it is restarted");
}

void Withholding::deviceStopped(DeviceForwarding* device, double time) {
    std::lock_guard lock(mutex_);
    // This lock is held while each device's own lock is taken, so the order is always Withholding
    // first, then DeviceForwarding.
    device->end(time);
    std::erase_if(running_, [device](const Running& r) { return r.device == device; });
}

Withholding& withholding() {
    static Withholding instance;
    return instance;
}

} // namespace sorrelwick::multitouch

using namespace sorrelwick::multitouch;

extern "C" {

int32_t MTWithholdStart(const MTWithholdHooks* hooks) {
    // A null hooks pointer gives EINVAL without touching the state.
    if (!hooks) return EINVAL;
    return withholding().start(*hooks);
}

void MTWithholdStop(void) {
    withholding().stop(sorrelwick::monotonicNow());
}

void MTWithholdAbandon(void) {
    abandonAll();
}

void MTWithholdSetPointerAssociated(bool associated) {
    withholding().setPointerAssociated(associated);
}

} // extern "C"
