// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

namespace sorrelwick {

/// The machine going to sleep and waking up.
class SleepWake {
public:
    using Handler = std::function<void()>;

    virtual ~SleepWake() = default;
    /// Replaces the handlers; both run on the main queue. `willSleep` runs before the machine
    /// sleeps, as far as the system waits for it.
    virtual void observe(Handler willSleep, Handler didWake) = 0;
};

} // namespace sorrelwick
