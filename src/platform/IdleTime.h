// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>

namespace sorrelwick {

/// How long the user has left every input device alone.
class IdleTime {
public:
    virtual ~IdleTime() = default;
    /// Seconds since the last input of any kind, or no value when this source cannot tell.
    virtual std::optional<double> secondsSinceLastInput() = 0;
};

} // namespace sorrelwick
