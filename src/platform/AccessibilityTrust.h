// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>

namespace sorrelwick {

/// Whether the system lets this process observe and post input, and where the user grants it.
class AccessibilityTrust {
public:
    virtual ~AccessibilityTrust() = default;

    /// True when the process is trusted; with `prompt`, the system may also ask the user.
    virtual bool isProcessTrusted(bool prompt) = 0;
    /// The link of the page where the user grants it; no value when there is none.
    virtual std::optional<std::string> settingsLink() = 0;
};

} // namespace sorrelwick
