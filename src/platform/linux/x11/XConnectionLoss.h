// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

struct _XDisplay;

namespace sorrelwick::XConnectionLoss {

/// Losing the X server must not end the process from whichever thread noticed it: Xlib's default
/// ends it with exit() there, while other threads still run. A `watch`ed connection that breaks
/// marks the loss (`lost()`), wakes `notifyDescriptor()` and hands the failure back to its caller,
/// who must make no further call on it but may close it. A connection that is not watched (one
/// being opened, or a library's) cannot hand it back: Xlib ends the process once the handler
/// returns, so the handler never returns then. On the main thread the owner's `onMainThread` runs at
/// once, told whether it must end the process itself; another thread waits there for good, while
/// the main thread ends the program.

struct Handlers {
    /// Any thread, the moment a loss is noticed (before anything else); must not block.
    void (*noticed)() = nullptr;
    /// The main thread, in the middle of an Xlib call. `mustEnd`: Xlib would end the process next,
    /// so this must not return.
    void (*onMainThread)(bool mustEnd) = nullptr;
};

/// Takes over Xlib's process-wide I/O error handler (replacing the toolkit's, which exits); call
/// on the main thread, again after the toolkit has opened its connection (it sets its own).
void install(Handlers handlers);
/// Makes Xlib hand `display`'s loss back instead of ending the process; call right after opening.
void watch(_XDisplay* display);
/// Whether `display` has broken (every call on it fails from then on).
bool broken(_XDisplay* display);
/// Whether any connection has broken.
bool lost();
/// Readable once the loss is known; -1 when no pipe could be made.
int notifyDescriptor();
/// Marks the loss by hand (another display connection, such as the toolkit's, broke).
void markLost();

} // namespace sorrelwick::XConnectionLoss
