// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/IdleTime.h"

namespace sorrelwick {

/// An idle-time source that answers what the test sets, counting the questions.
class FakeIdleTime final : public IdleTime {
public:
    explicit FakeIdleTime(std::optional<double> answer = std::nullopt) : answer(answer) {}

    std::optional<double> secondsSinceLastInput() override {
        ++asked;
        return answer;
    }

    std::optional<double> answer;
    int asked = 0;
};

} // namespace sorrelwick
