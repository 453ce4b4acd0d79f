// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

namespace sorrelwick {

/// Runs work off the calling thread (the user-initiated background queue). Tests use one that
/// holds the work until they run it.
class BackgroundQueue {
public:
    using Task = std::function<void()>;
    virtual ~BackgroundQueue() = default;
    virtual void async(Task task) = 0;
};

} // namespace sorrelwick
