#pragma once

struct _XDisplay;

namespace sorrelwick::XConnectionLoss {

/// Losing the X server must not end the process from whichever thread noticed it: Xlib's default
/// ends it with exit() there, while other threads still run. Once `watch`ed, a connection that
/// breaks marks the loss (`lost()`) and wakes `notifyDescriptor()`; the calls on it then fail
/// harmlessly and nobody should make another. Safe from any thread.

/// Takes over Xlib's process-wide I/O error handler (replacing the toolkit's, which exits); call
/// once on the main thread after the toolkit has opened its connection.
void install();
/// Makes Xlib hand `display`'s loss back instead of ending the process; call right after opening.
void watch(_XDisplay* display);
/// Whether any watched connection has broken.
bool lost();
/// Readable once the loss is known; -1 when no pipe could be made.
int notifyDescriptor();
/// Marks the loss by hand (another display connection, such as the toolkit's, broke).
void markLost();

} // namespace sorrelwick::XConnectionLoss
