// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/Scheduler.h"

#include <array>
#include <cstddef>
#include <functional>

namespace sorrelwick {

/// When the tray item reads the colours around its icon: a few times after each change the tray
/// reports (it embeds the icon, lays it out, and paints behind it a moment later), the later reads
/// further apart, and never while the tray is quiet. A change during the reads starts them over.
class TrayReadings {
public:
    /// Seconds from the latest change to each read.
    static constexpr std::array<double, 4> delays{0.05, 0.5, 2.0, 5.0};

    TrayReadings(Scheduler& scheduler, std::function<void()> read);
    ~TrayReadings();
    TrayReadings(const TrayReadings&) = delete;
    TrayReadings& operator=(const TrayReadings&) = delete;

    /// The tray may have changed.
    void changed();
    /// Reads are still to come.
    bool pending() const { return !next_.isNull() && !next_.isCancelled(); }

private:
    void schedule(std::size_t index, double since);

    Scheduler& scheduler_;
    std::function<void()> read_;
    WorkItem next_;
};

} // namespace sorrelwick
