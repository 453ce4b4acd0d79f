// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "TempDir.h"

#include <string>

#include <sys/types.h>

namespace sorrelwick::testing {

/// A message bus of the test's own (dbus-daemon with our configuration) on a socket in `dir`;
/// killed and reaped on destruction, and with the test process even when it crashes.
class PrivateBus {
public:
    explicit PrivateBus(const TempDir& dir) : dir_(dir) {}
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    static bool installed();
    /// Starts the daemon and waits, at most 5 s, until it answers calls.
    bool start();
    std::string address() const;

private:
    const TempDir& dir_;
    pid_t pid_ = -1;
};

} // namespace sorrelwick::testing
