// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/BackgroundQueue.h"

#include <utility>
#include <vector>

namespace sorrelwick {

/// Holds work until the test runs it, so a test sees what happened before and after.
class FakeBackgroundQueue final : public BackgroundQueue {
public:
    void async(Task task) override { pending.push_back(std::move(task)); }

    /// Runs what is queued, including work queued while running. Returns how many ran.
    std::size_t runAll() {
        std::size_t n = 0;
        while (!pending.empty()) {
            auto batch = std::move(pending);
            pending.clear();
            for (auto& t : batch) {
                t();
                ++n;
            }
        }
        return n;
    }

    std::vector<Task> pending;
};

} // namespace sorrelwick
