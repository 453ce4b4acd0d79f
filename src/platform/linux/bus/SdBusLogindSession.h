// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/linux/bus/LogindSession.h"
#include "platform/linux/bus/SystemBus.h"

namespace sorrelwick {

/// SetBrightness of this process's login session, over the system bus. After a call timed out,
/// calls fail at once for a quiet spell.
class SdBusLogindSession final : public LogindSession {
public:
    explicit SdBusLogindSession(SystemBus& bus)
        : bus_(bus), quiet_(QuietSpell::defaultSeconds, bus.clock()) {}

    bool setBrightness(const std::string& subsystem, const std::string& name, std::uint32_t value) override;

private:
    SystemBus& bus_;
    QuietSpell quiet_;
    bool warned_ = false;
};

} // namespace sorrelwick
