// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace sorrelwick {

/// The system's own haptic feedback, used when the trackpad has no actuator of its own.
class HapticFeedback {
public:
    enum class Pattern { alignment, levelChange, generic };

    virtual ~HapticFeedback() = default;
    /// Performs the pattern now.
    virtual void perform(Pattern pattern) = 0;
};

/// Linux desktops offer no system-wide haptic feedback, so there the fallback tick is silent.
class SilentHapticFeedback final : public HapticFeedback {
public:
    void perform(Pattern) override {}
};

} // namespace sorrelwick
