// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/Scheduler.h"

#include "core/VirtualScheduler.h"

namespace sorrelwick {

namespace {

// A wakeup that queues each run with the scheduler's async; the base makeWakeup returns this one.
class AsyncWakeup final : public Scheduler::Wakeup {
public:
    AsyncWakeup(Scheduler& scheduler, Scheduler::Task task) : scheduler_(scheduler), task_(std::move(task)) {}
    // Marks the shared state, so a run still queued returns without touching this object's task.
    ~AsyncWakeup() override { state_->gone.store(true); }

    void signal() override {
        // exchange hands back the old flag: if a run is already queued, this signal folds into it.
        if (state_->pending.exchange(true)) return;
        scheduler_.async([this, state = state_] {
            if (state->gone.load()) return;
            // Cleared before the task runs, so a signal raised from inside the task queues one
            // more run.
            state->pending.store(false);
            task_();
        });
    }

private:
    struct State {
        std::atomic<bool> pending{false};
        std::atomic<bool> gone{false};
    };
    Scheduler& scheduler_;
    Scheduler::Task task_;
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

} // namespace

std::unique_ptr<Scheduler::Wakeup> Scheduler::makeWakeup(Task task) {
    return std::make_unique<AsyncWakeup>(*this, std::move(task));
}

template <>
Scheduler& Shared<Scheduler>::fallback() {
    static VirtualScheduler fallback;
    return fallback;
}

} // namespace sorrelwick
