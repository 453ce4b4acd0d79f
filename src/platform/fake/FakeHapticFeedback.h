// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/HapticFeedback.h"

#include <vector>

namespace sorrelwick {

/// Records every pattern performed.
class FakeHapticFeedback final : public HapticFeedback {
public:
    void perform(Pattern pattern) override { performed.push_back(pattern); }
    std::vector<Pattern> performed;
};

} // namespace sorrelwick
