// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/Scheduler.h"

#include <memory>

class QObject;

namespace sorrelwick {

/// The main queue on the Qt event loop of the thread that creates it (the main thread, after the
/// application object exists). `async` may be called from any thread. Delays and repeating timers
/// use precise main-thread timers, so they keep firing in the nested loops of an open menu or a
/// dragged slider. `uptime` reads the monotonic clock.
class QtScheduler final : public Scheduler {
public:
    QtScheduler();
    ~QtScheduler() override;
    QtScheduler(const QtScheduler&) = delete;
    QtScheduler& operator=(const QtScheduler&) = delete;

    void async(Task task) override;
    WorkItem after(double seconds, Task task) override;
    Timer every(double seconds, Task task) override;
    double uptime() const override;
    /// An eventfd watched by the main loop: `signal` writes to it (no allocation, no lock) and the
    /// main thread runs the task when the loop sees it readable.
    std::unique_ptr<Wakeup> makeWakeup(Task task) override;

private:
    // Owns every pending callback and timer: work still queued when the scheduler goes never runs.
    std::unique_ptr<QObject> context_;
};

} // namespace sorrelwick
