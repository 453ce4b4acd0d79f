// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/Haptics.h"

#include "core/Scheduler.h"
#include "engine/MultitouchSource.h"
#include "platform/HapticFeedback.h"

#include <dlfcn.h>

namespace sorrelwick {
namespace {

// Reaches the system feedback installed at the moment of each tick.
class InstalledFeedback final : public HapticFeedback {
public:
    // Looks up Shared<HapticFeedback> at every call instead of holding a reference, so a feedback
    // installed after the fallback Haptics was built is still the one used.
    void perform(Pattern pattern) override { Shared<HapticFeedback>::get().perform(pattern); }
};

template <class Fn>
Fn lookup(void* handle, const char* name) {
    // Null when the module failed to open or lacks the symbol; callers treat null as the call
    // being unavailable.
    return handle ? reinterpret_cast<Fn>(dlsym(handle, name)) : nullptr;
}

} // namespace

Haptics::Haptics(const MultitouchSource& source, HapticFeedback& fallback, Scheduler& scheduler)
    : source_(source), fallback_(fallback), scheduler_(scheduler) {}

Haptics::~Haptics() {
    dropActuator();
}

template <>
HapticFeedback& Shared<HapticFeedback>::fallback() {
    static SilentHapticFeedback silent;
    return silent;
}

template <>
Haptics& Shared<Haptics>::fallback() {
    // These are function-local statics, built on first use; feedback is constructed before
    // haptics, so it outlives haptics at exit.
    static InstalledFeedback feedback;
    static Haptics haptics(MultitouchSource::shared(), feedback, Scheduler::main());
    return haptics;
}

void Haptics::dropActuator() {
    if (actuator_) {
        // Release is looked up each time. When the module lacks it, the actuator is not released,
        // but both pointers are still cleared below.
        if (auto release = lookup<MTActuatorReleaseFn>(source_.frameworkHandle(), "MTActuatorRelease"))
            release(actuator_);
    }
    actuator_ = nullptr;
    actuate_ = nullptr;
}

void Haptics::prepare(std::uint64_t deviceID) {
    dropActuator();
    void* handle = source_.frameworkHandle();
    // A device id of 0 or a missing module leaves no actuator, so every tick goes to the system
    // feedback.
    if (deviceID == 0 || !handle) return;
    const auto create = lookup<MTActuatorCreateFromDeviceIDFn>(handle, "MTActuatorCreateFromDeviceID");
    const auto open = lookup<MTActuatorOpenFn>(handle, "MTActuatorOpen");
    const auto actuate = lookup<MTActuatorActuateFn>(handle, "MTActuatorActuate");
    if (!create || !open || !actuate) return;
    MTActuatorRef actuator = create(deviceID);
    if (!actuator) return;
    // A non-zero result means the open failed; the created actuator is released and nothing is
    // kept.
    if (open(actuator) != 0) {
        if (auto release = lookup<MTActuatorReleaseFn>(handle, "MTActuatorRelease")) release(actuator);
        return;
    }
    actuator_ = actuator;
    actuate_ = actuate;
}

void Haptics::tick(HapticStrength strength) {
    if (strength == HapticStrength::off) return;
    const double now = scheduler_.uptime();
    // Example: with the last tick at 10.00 s and now at 10.02 s, 0.02 <= 0.03 and the tick is
    // dropped; at 10.05 it ticks. The time is stored even when the tick ends on the system
    // feedback.
    if (now - lastTick_ <= minimumSpacing) return;
    lastTick_ = now;

    if (actuator_ && actuate_) {
        // Light, medium and every other strength take the actuator ids 3, 4 and 6. A non-zero
        // result from the actuator falls through to the system feedback.
        const std::int32_t id = strength == HapticStrength::light    ? 3
                                : strength == HapticStrength::medium ? 4
                                                                     : 6;
        if (actuate_(actuator_, id, 0, 0.0f, 0.0f) == 0) return;
    }
    switch (strength) {
    case HapticStrength::light:
        fallback_.perform(HapticFeedback::Pattern::alignment);
        break;
    case HapticStrength::medium:
        fallback_.perform(HapticFeedback::Pattern::levelChange);
        break;
    default:
        fallback_.perform(HapticFeedback::Pattern::generic);
        break;
    }
}

} // namespace sorrelwick
