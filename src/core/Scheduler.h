// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/Shared.h"

#include <atomic>
#include <functional>
#include <memory>

namespace sorrelwick {

/// Handle of a delayed piece of work; cancelling it before it runs means it never runs.
/// Copies share the one cancellation mark. A default handle refers to nothing.
class WorkItem {
public:
    WorkItem() = default;
    explicit WorkItem(std::shared_ptr<std::atomic<bool>> cancelled) : cancelled_(std::move(cancelled)) {}

    void cancel() const {
        if (cancelled_) cancelled_->store(true);
    }
    bool isCancelled() const { return cancelled_ && cancelled_->load(); }
    bool isNull() const { return !cancelled_; }

private:
    std::shared_ptr<std::atomic<bool>> cancelled_;
};

/// Handle of a repeating timer; invalidating it stops further firings.
class Timer {
public:
    Timer() = default;
    explicit Timer(std::shared_ptr<std::atomic<bool>> invalid) : invalid_(std::move(invalid)) {}

    void invalidate() const {
        if (invalid_) invalid_->store(true);
    }
    bool isValid() const { return invalid_ && !invalid_->load(); }

private:
    std::shared_ptr<std::atomic<bool>> invalid_;
};

/// The main queue. Every delay of the program goes through it so tests can run time virtually.
/// `async` may be called from any thread (the touch thread hands its outputs over with it);
/// everything else runs and is called on the main thread.
class Scheduler {
public:
    using Task = std::function<void()>;

    /// One task made once on the main thread and then queued from any thread, as often as needed,
    /// without allocating: `signal` queues one run of the task unless one is already waiting, so
    /// signals that come before it runs fold into that run. A run that is still queued when the
    /// wakeup goes never happens.
    class Wakeup {
    public:
        virtual ~Wakeup() = default;
        virtual void signal() = 0;
    };

    virtual ~Scheduler() = default;

    /// Runs `task` on the main queue, after what is already queued.
    virtual void async(Task task) = 0;
    /// Runs `task` once, `seconds` from now, unless the returned item is cancelled first.
    virtual WorkItem after(double seconds, Task task) = 0;
    /// Runs `task` every `seconds` until the returned timer is invalidated.
    virtual Timer every(double seconds, Task task) = 0;
    /// Seconds on a monotonic clock (system uptime for the real scheduler).
    virtual double uptime() const = 0;
    /// A wakeup for `task`; on the main thread. This one queues each run with `async`, which may
    /// allocate; the real and the virtual queue give ones that do not.
    virtual std::unique_ptr<Wakeup> makeWakeup(Task task);

    /// The program's main queue. The composition root installs it; tests install a virtual one.
    static Scheduler& main() { return Shared<Scheduler>::get(); }
    static void setMain(Scheduler* scheduler) { Shared<Scheduler>::install(scheduler); }
};

/// Nothing installed one (a diagnostic mode or a test): a virtual queue that runs only when advanced.
template <>
Scheduler& Shared<Scheduler>::fallback();

} // namespace sorrelwick
