// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/Shared.h"
#include "model/HapticStrength.h"
#include "platform/MultitouchModule.h"

#include <cstdint>

namespace sorrelwick {

class HapticFeedback;
class MultitouchSource;
class Scheduler;

/// The short tick that answers a gesture: the trackpad's actuator when it has one, else the
/// system's haptic feedback. Main thread only.
class Haptics {
public:
    /// Ticks closer together than this are dropped.
    static constexpr double minimumSpacing = 0.03;

    Haptics(const MultitouchSource& source, HapticFeedback& fallback, Scheduler& scheduler);
    ~Haptics();
    Haptics(const Haptics&) = delete;
    Haptics& operator=(const Haptics&) = delete;

    /// The installed instance, else one on the shared touch source, the main scheduler and the
    /// system's haptic feedback.
    static Haptics& shared() { return Shared<Haptics>::get(); }
    static void setShared(Haptics* haptics) { Shared<Haptics>::install(haptics); }
    /// The system's haptic feedback, which the fallback instance asks for at every tick, so the
    /// composition root may install it at any time; silent until then.
    static void setSharedFallback(HapticFeedback* fallback) { Shared<HapticFeedback>::install(fallback); }

    /// Opens the actuator of the device with this id, dropping any open one first.
    void prepare(std::uint64_t deviceID);
    /// One tick of `strength`, unless it is off or too soon after the last one.
    void tick(HapticStrength strength);

    bool hasActuator() const { return actuator_ != nullptr; }
    double lastTick() const { return lastTick_; }

private:
    void dropActuator();

    const MultitouchSource& source_;
    HapticFeedback& fallback_;
    Scheduler& scheduler_;
    MTActuatorRef actuator_ = nullptr;
    MTActuatorActuateFn actuate_ = nullptr;
    double lastTick_ = 0.0;
};

/// Silent.
template <>
HapticFeedback& Shared<HapticFeedback>::fallback();
/// On the shared touch source, the main scheduler and the shared haptic feedback.
template <>
Haptics& Shared<Haptics>::fallback();

} // namespace sorrelwick
