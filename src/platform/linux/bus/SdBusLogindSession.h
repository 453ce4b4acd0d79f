#pragma once

#include "platform/linux/bus/LogindSession.h"
#include "platform/linux/bus/SystemBus.h"

namespace sorrelwick {

/// SetBrightness of this process's login session, over the system bus.
class SdBusLogindSession final : public LogindSession {
public:
    explicit SdBusLogindSession(SystemBus& bus) : bus_(bus) {}

    bool setBrightness(const std::string& subsystem, const std::string& name, std::uint32_t value) override;

private:
    SystemBus& bus_;
    bool warned_ = false;
};

} // namespace sorrelwick
