// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

/// The last resort of quitting: once quitting has begun (a quit signal, the Quit item, the
/// display's loss), the process is gone within a bound whatever hangs (a thread waiting for good,
/// a call that never returns), with the touchpad let go first. A thread of its own sleeps in a read
/// until then, so it costs nothing while the program runs.
namespace sorrelwick::QuitDeadline {

/// Longer than the quit handling ever takes when nothing hangs.
inline constexpr double bound = 5.0;

/// Starts the watch, once per process; an `arm` that came earlier counts from now.
void start(double seconds = bound);
/// What lets the touchpad go when the process must end at once: async-signal-safe, no lock.
void setRelease(void (*release)());
/// Quitting has begun: the process ends within the bound. Any thread, also a signal handler;
/// later calls change nothing.
void arm() noexcept;
/// Ends the process at once with `status`, the touchpad let go first: for a thread that must not
/// go on and must not wait. Any thread.
[[noreturn]] void endNow(int status) noexcept;

} // namespace sorrelwick::QuitDeadline
