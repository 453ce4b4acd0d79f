// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

struct _XDisplay;

namespace sorrelwick::XConnectionLoss {

/// Losing the X server must not end the process from whichever thread noticed it: Xlib's default
/// ends it with exit() there, while other threads still run. Once `watch`ed, a connection that
/// breaks marks the loss (`lost()`) and wakes `notifyDescriptor()`. Noticed on another thread, the
/// call returns failed and that thread must make no further X call; noticed on the main thread,
/// `onMainThread` runs at once (Xlib has torn the connection down and the toolkit would go on using
/// it) and must end the process.

/// Takes over Xlib's process-wide I/O error handler (replacing the toolkit's, which exits); call
/// once on the main thread after the toolkit has opened its connection.
void install(void (*onMainThread)());
/// Makes Xlib hand `display`'s loss back instead of ending the process; call right after opening.
void watch(_XDisplay* display);
/// Forgets `display` before it is closed.
void unwatch(_XDisplay* display);
/// Whether any watched connection has broken.
bool lost();
/// Readable once the loss is known; -1 when no pipe could be made.
int notifyDescriptor();
/// Marks the loss by hand (another display connection, such as the toolkit's, broke).
void markLost();

} // namespace sorrelwick::XConnectionLoss
