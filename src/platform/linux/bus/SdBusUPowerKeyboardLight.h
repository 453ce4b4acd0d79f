#pragma once

#include "platform/linux/bus/SystemBus.h"
#include "platform/linux/bus/UPowerKeyboardLight.h"

namespace sorrelwick {

/// The power daemon's KbdBacklight object over the system bus.
class SdBusUPowerKeyboardLight final : public UPowerKeyboardLight {
public:
    explicit SdBusUPowerKeyboardLight(SystemBus& bus) : bus_(bus) {}

    std::optional<std::int32_t> maxBrightness() override { return get("GetMaxBrightness"); }
    std::optional<std::int32_t> brightness() override { return get("GetBrightness"); }
    bool setBrightness(std::int32_t value) override;

private:
    std::optional<std::int32_t> get(const char* method);

    SystemBus& bus_;
};

} // namespace sorrelwick
