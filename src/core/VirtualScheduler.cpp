// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/VirtualScheduler.h"

#include <algorithm>

namespace sorrelwick {

// Stamps each entry with a rising sequence number under the lock. advance breaks ties in due time
// by it, so entries due together run in the order pushed.
void VirtualScheduler::push(Entry e) {
    std::lock_guard lock(mutex_);
    e.seq = nextSeq_++;
    entries_.push_back(std::move(e));
}

// A wakeup whose runs are plain entries of the queue. Each entry holds gone_ as its cancel flag,
// so advance drops a queued run once the wakeup is destroyed.
class VirtualWakeup final : public Scheduler::Wakeup {
public:
    VirtualWakeup(VirtualScheduler& scheduler, Scheduler::Task task)
        : scheduler_(scheduler), task_(std::move(task)) {}
    ~VirtualWakeup() override { gone_->store(true); }

    void signal() override {
        // A second signal before the run starts finds pending_ already set and queues nothing.
        if (pending_.exchange(true)) return;
        // Holds one pointer, so the queued task fits in the function object without allocating.
        scheduler_.push({scheduler_.uptime(), 0, Scheduler::Task([this] { run(); }), gone_, 0.0});
    }

private:
    void run() {
        // Cleared before the task runs, so a signal from inside the task queues exactly one
        // further run.
        pending_.store(false);
        task_();
    }

    VirtualScheduler& scheduler_;
    Scheduler::Task task_;
    std::atomic<bool> pending_{false};
    std::shared_ptr<std::atomic<bool>> gone_ = std::make_shared<std::atomic<bool>>(false);
};

std::unique_ptr<Scheduler::Wakeup> VirtualScheduler::makeWakeup(Task task) {
    return std::make_unique<VirtualWakeup>(*this, std::move(task));
}

void VirtualScheduler::async(Task task) {
    double now = uptime();
    // Due at the current time, so the next advance or runPending runs it. Nothing but the entry
    // holds this flag, so the entry is never cancelled.
    push({now, 0, std::move(task), std::make_shared<std::atomic<bool>>(false), 0.0});
}

WorkItem VirtualScheduler::after(double seconds, Task task) {
    auto cancelled = std::make_shared<std::atomic<bool>>(false);
    // A negative delay is clamped to zero, so the task runs at the current time, after entries
    // pushed earlier for that time.
    push({uptime() + std::max(0.0, seconds), 0, std::move(task), cancelled, 0.0});
    return WorkItem(cancelled);
}

Timer VirtualScheduler::every(double seconds, Task task) {
    auto invalid = std::make_shared<std::atomic<bool>>(false);
    // A zero or negative interval would never let the clock move on.
    double interval = std::max(seconds, 1e-6);
    push({uptime() + interval, 0, std::move(task), invalid, interval});
    return Timer(invalid);
}

double VirtualScheduler::uptime() const {
    std::lock_guard lock(mutex_);
    return now_;
}

std::size_t VirtualScheduler::pendingCount() const {
    std::lock_guard lock(mutex_);
    return static_cast<std::size_t>(
        std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return !e.cancelled->load(); }));
}

// Each pass drops cancelled entries and takes the earliest entry due by target, with ties going to
// the lower sequence. The lock is released before the task runs, so the task may schedule more
// work, and anything it adds that is due by target runs in this same call.
std::size_t VirtualScheduler::advance(double seconds) {
    double target;
    {
        std::lock_guard lock(mutex_);
        target = now_ + std::max(0.0, seconds);
    }
    std::size_t ran = 0;
    for (;;) {
        Entry next;
        {
            std::lock_guard lock(mutex_);
            entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                          [](const Entry& e) { return e.cancelled->load(); }),
                           entries_.end());
            auto it = std::min_element(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) {
                return a.due < b.due || (a.due == b.due && a.seq < b.seq);
            });
            if (it == entries_.end() || it->due > target) break;
            next = std::move(*it);
            entries_.erase(it);
            // Never moves the clock backwards; while the task runs, uptime reads its due time.
            now_ = std::max(now_, next.due);
        }
        if (next.interval > 0) {
            // Re-arm before running so the task may invalidate its own timer.
            Entry again{next.due + next.interval, 0, next.task, next.cancelled, next.interval};
            push(std::move(again));
        }
        next.task();
        ++ran;
    }
    std::lock_guard lock(mutex_);
    // The clock ends at target even when nothing ran, so uptime reads the start plus every span
    // advanced.
    now_ = std::max(now_, target);
    return ran;
}

} // namespace sorrelwick
