// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/linux/bus/SystemBus.h"
#include "platform/linux/bus/UPowerKeyboardLight.h"

namespace sorrelwick {

/// The power daemon's KbdBacklight object over the system bus. After a call timed out, calls
/// answer "no light" at once for a quiet spell.
class SdBusUPowerKeyboardLight final : public UPowerKeyboardLight {
public:
    explicit SdBusUPowerKeyboardLight(SystemBus& bus)
        : bus_(bus), quiet_(QuietSpell::defaultSeconds, bus.clock()) {}

    std::optional<std::int32_t> maxBrightness() override { return get("GetMaxBrightness"); }
    std::optional<std::int32_t> brightness() override { return get("GetBrightness"); }
    bool setBrightness(std::int32_t value) override;

private:
    std::optional<std::int32_t> get(const char* method);

    SystemBus& bus_;
    QuietSpell quiet_;
};

} // namespace sorrelwick
