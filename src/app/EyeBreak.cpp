#include "app/EyeBreak.h"

#include "platform/IdleTime.h"

#include <atomic>

namespace sorrelwick {

namespace {
std::atomic<IdleTime*> idleSource{nullptr};
}

double EyeBreak::idleSeconds() {
    IdleTime* source = idleSource.load();
    if (!source) return 0;
    return source->secondsSinceLastInput().value_or(0);
}

void EyeBreak::setIdleTime(IdleTime* source) {
    idleSource.store(source);
}

} // namespace sorrelwick
