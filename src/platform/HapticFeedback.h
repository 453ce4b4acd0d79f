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

} // namespace sorrelwick
