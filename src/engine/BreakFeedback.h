// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>

namespace sorrelwick {

/// Starts an eye break; the overlays plug the real scheduler in.
class BreakFeedback {
public:
    virtual ~BreakFeedback() = default;
    /// A break of `seconds`, or of the configured length; ignored while one runs.
    virtual void begin(std::optional<std::int64_t> seconds) = 0;
};

} // namespace sorrelwick
