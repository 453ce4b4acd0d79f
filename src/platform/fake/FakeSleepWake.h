// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/SleepWake.h"

namespace sorrelwick {

/// Sleeps and wakes when the test says, calling the handlers at once (as the main queue would).
class FakeSleepWake final : public SleepWake {
public:
    void observe(Handler willSleep, Handler didWake) override {
        ++observeCalls;
        willSleep_ = std::move(willSleep);
        didWake_ = std::move(didWake);
    }
    void sleep() {
        if (willSleep_) willSleep_();
    }
    void wake() {
        if (didWake_) didWake_();
    }

    int observeCalls = 0;

private:
    Handler willSleep_;
    Handler didWake_;
};

} // namespace sorrelwick
