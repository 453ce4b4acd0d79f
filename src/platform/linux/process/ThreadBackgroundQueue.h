// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/BackgroundQueue.h"

#include <thread>

namespace sorrelwick {

/// Each task on a thread of its own: the work here is rare and short.
class ThreadBackgroundQueue final : public BackgroundQueue {
public:
    void async(Task task) override { std::thread(std::move(task)).detach(); }
};

} // namespace sorrelwick
