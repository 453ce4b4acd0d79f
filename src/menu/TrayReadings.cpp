// SPDX-License-Identifier: GPL-3.0-or-later
#include "menu/TrayReadings.h"

namespace sorrelwick {

TrayReadings::TrayReadings(Scheduler& scheduler, std::function<void()> read)
    : scheduler_(scheduler), read_(std::move(read)) {}

TrayReadings::~TrayReadings() {
    next_.cancel();
}

void TrayReadings::changed() {
    next_.cancel();
    schedule(0, 0);
}

void TrayReadings::schedule(std::size_t index, double since) {
    if (index >= delays.size()) {
        next_ = WorkItem();
        return;
    }
    next_ = scheduler_.after(delays[index] - since, [this, index] {
        // The next read is due before this one runs: a read that reports a change starts over.
        schedule(index + 1, delays[index]);
        read_();
    });
}

} // namespace sorrelwick
