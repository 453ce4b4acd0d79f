#include "core/Scheduler.h"

#include "core/VirtualScheduler.h"

namespace sorrelwick {

template <>
Scheduler& Shared<Scheduler>::fallback() {
    static VirtualScheduler fallback;
    return fallback;
}

} // namespace sorrelwick
