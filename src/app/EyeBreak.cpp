/*
 * Supplies a fallback idle-time source that never knows, and reads the installed source's seconds
 * since input, taking 0 when it cannot tell.
 */
#include "app/EyeBreak.h"

#include "platform/IdleTime.h"

namespace sorrelwick {

namespace {

class NoIdleTime final : public IdleTime {
public:
    std::optional<double> secondsSinceLastInput() override { return std::nullopt; }
};

} // namespace

template <>
IdleTime& Shared<IdleTime>::fallback() {
    static NoIdleTime none;
    return none;
}

double EyeBreak::idleSeconds() {
    return Shared<IdleTime>::get().secondsSinceLastInput().value_or(0);
}

} // namespace sorrelwick
