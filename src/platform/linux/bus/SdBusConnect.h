// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cerrno>
#include <chrono>
#include <string>

struct sd_bus;

namespace sorrelwick::SdBusConnect {

/// The user's session bus: $DBUS_SESSION_BUS_ADDRESS, else $XDG_RUNTIME_DIR/bus; empty when
/// neither is set.
std::string sessionAddress();

/// A client connection to `address` whose greeting (authentication and Hello) is done within
/// `timeout`, which also becomes its method call time-out. Null on failure, with the negative
/// errno in `*error` when given.
sd_bus* open(const std::string& address, std::chrono::microseconds timeout, int* error = nullptr);

/// Whether a call's result (a negative errno) says the peer did not answer in time.
inline bool isTimeout(int result) {
    return result == -ETIMEDOUT;
}

} // namespace sorrelwick::SdBusConnect
