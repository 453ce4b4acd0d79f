// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/QuietSpell.h"

#include <string>

struct sd_bus;

namespace sorrelwick {

/// A connection to the system message bus (or to `address`, for tests), opened on first use and
/// again after it broke. Method calls wait at most `callTimeout`. A bus that does not greet within
/// it is not tried again for a quiet spell; the services on it keep spells of their own, built on
/// `clock()`.
class SystemBus {
public:
    static constexpr double callTimeout = 0.5; // seconds

    explicit SystemBus(std::string address = {}, QuietSpell::Clock clock = {})
        : address_(std::move(address)), clock_(std::move(clock)), quiet_(QuietSpell::defaultSeconds, clock_) {
    }
    ~SystemBus();
    SystemBus(const SystemBus&) = delete;
    SystemBus& operator=(const SystemBus&) = delete;

    /// The open connection, or null (with a message on standard error the first time).
    sd_bus* get();
    /// Forgets a connection that failed, so the next call opens a new one.
    void reset();
    const QuietSpell::Clock& clock() const { return clock_; }

private:
    std::string address_;
    QuietSpell::Clock clock_;
    QuietSpell quiet_;
    sd_bus* bus_ = nullptr;
    bool warned_ = false;
};

} // namespace sorrelwick
