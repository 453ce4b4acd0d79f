// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/Scheduler.h"

#include <cstdint>
#include <mutex>
#include <vector>

namespace sorrelwick {

/// A main queue on a virtual clock: nothing runs until the test advances time.
/// `advance(seconds)` runs everything that falls due, in time order (ties in the order
/// scheduled), with `uptime()` reading each task's due time while it runs.
class VirtualScheduler final : public Scheduler {
public:
    explicit VirtualScheduler(double start = 0.0) : now_(start) {}

    void async(Task task) override;
    WorkItem after(double seconds, Task task) override;
    Timer every(double seconds, Task task) override;
    double uptime() const override;
    /// Queues its runs as entries of this queue, in order with `async` work, without allocating
    /// once the queue's storage has grown.
    std::unique_ptr<Wakeup> makeWakeup(Task task) override;

    /// Runs what is due within the next `seconds` and leaves the clock there. Returns how many tasks ran.
    std::size_t advance(double seconds);
    /// Runs what is due now (queued `async` work and expired delays) without moving the clock.
    std::size_t runPending() { return advance(0.0); }
    /// Tasks waiting, cancelled ones excluded.
    std::size_t pendingCount() const;

private:
    struct Entry {
        double due;
        std::uint64_t seq;
        Task task;
        std::shared_ptr<std::atomic<bool>> cancelled;
        double interval; // > 0 for repeating timers
    };

    void push(Entry e);
    friend class VirtualWakeup;

    mutable std::mutex mutex_;
    double now_;
    std::uint64_t nextSeq_ = 0;
    std::vector<Entry> entries_;
};

} // namespace sorrelwick
