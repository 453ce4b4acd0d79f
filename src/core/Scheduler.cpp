#include "core/Scheduler.h"

#include "core/VirtualScheduler.h"

namespace sorrelwick {

namespace {
std::atomic<Scheduler*> mainScheduler{nullptr};
}

Scheduler& Scheduler::main() {
    if (Scheduler* s = mainScheduler.load()) return *s;
    // Nothing installed one (a diagnostic mode or a test): a virtual queue that runs only when advanced.
    static VirtualScheduler fallback;
    Scheduler* expected = nullptr;
    mainScheduler.compare_exchange_strong(expected, &fallback);
    return *mainScheduler.load();
}

void Scheduler::setMain(Scheduler* scheduler) {
    mainScheduler.store(scheduler);
}

} // namespace sorrelwick
