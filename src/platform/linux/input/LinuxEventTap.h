#pragma once

#include "platform/EventTap.h"

namespace sorrelwick {

/// Withholding pointer events needs the touchpad grab with re-injection, which is not built yet:
/// the tap cannot be made, and the owner's retries stay quiet after the first message.
class LinuxEventTap final : public EventTap {
public:
    bool create(std::initializer_list<EventType> types, Handler handler) override;
    void attachToMainLoop() override {}
    void enable() override {}
};

} // namespace sorrelwick
