#pragma once

#include "platform/HapticFeedback.h"

namespace sorrelwick {

/// Linux desktops offer no system-wide haptic feedback, so the fallback tick is silent.
class SilentHapticFeedback final : public HapticFeedback {
public:
    void perform(Pattern) override {}
};

} // namespace sorrelwick
