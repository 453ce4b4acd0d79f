// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace sorrelwick {

/// While the toolkit connects to the X server: should the server go away half-way, the toolkit's
/// X11 plugin can dereference a reply it never got (seen in Qt 6.4 while it reads the screens). A
/// crash then, with the server's end of a connection of ours closed, ends the process as a lost
/// display does (the usual line, status 1; nothing is held yet). Any other crash stays a crash.
/// One at a time.
class DisplayLossCrashGuard {
public:
    DisplayLossCrashGuard();
    ~DisplayLossCrashGuard();
    DisplayLossCrashGuard(const DisplayLossCrashGuard&) = delete;
    DisplayLossCrashGuard& operator=(const DisplayLossCrashGuard&) = delete;

    /// Whether the process holds a connection to a local X server that the server has closed, or
    /// closes within `waitMs`. Async-signal-safe.
    static bool displayConnectionClosed(int waitMs = 0);
};

} // namespace sorrelwick
