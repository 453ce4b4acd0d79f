// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>

namespace sorrelwick {

/// The system's login-item service: whether this program opens at login, and changing that.
/// The registration is the system's state and outlives the process. Used on the main thread.
class LoginItemService {
public:
    enum class Status {
        /// Registered: the program opens at the next login.
        enabled,
        notRegistered,
        /// Registered, but the user has yet to allow it.
        requiresApproval,
        /// The service does not know this program.
        notFound,
    };

    virtual ~LoginItemService() = default;

    virtual Status status() const = 0;
    /// Registers this program to open at login; no value when that worked, else why it did not.
    virtual std::optional<std::string> registerApp() = 0;
    /// Takes the registration away; no value when that worked, else why it did not.
    virtual std::optional<std::string> unregisterApp() = 0;
};

} // namespace sorrelwick
