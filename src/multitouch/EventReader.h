// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "multitouch/FrameAssembler.h"

#include <atomic>
#include <cerrno>
#include <libevdev/libevdev.h>
#include <poll.h>

namespace sorrelwick::multitouch {

enum class ReadEnd { stopped, gone };

/// Reads a device until `stopping` is set or the device goes away, turning its events into frames
/// handed to `deliver(const FrameAssembler&)`. `wakeFd` becomes readable when a stop is asked for.
///
/// `Source` answers as libevdev does: `fd()` is polled; `next(flag, event)` returns
/// libevdev_next_event's codes; `failed(rc)` hears of a read error other than -ENODEV; `now()` is the
/// time on the events' clock. A source may also answer `waitMs()`, how long to wait for an event
/// (-1: no limit), and `idle()`, called when that wait ran out with nothing read.
///
/// When the device goes (for any reason but a stop) and fingers were still reported touching, a
/// last frame lifts them all, so a listener never keeps a finger the device can no longer lift.
template <class Source, class Deliver>
ReadEnd readEvents(Source& source, int wakeFd, const std::atomic<bool>& stopping, FrameAssembler& assembler,
                   Deliver&& deliver) {
    unsigned flag = LIBEVDEV_READ_FLAG_NORMAL;
    bool gone = false;
    while (!gone && !stopping.load()) {
        pollfd fds[2] = {{source.fd(), POLLIN, 0}, {wakeFd, POLLIN, 0}};
        int wait = -1;
        if constexpr (requires { source.waitMs(); }) wait = source.waitMs();
        const int ready = poll(fds, 2, wait);
        if (ready < 0) {
            if (errno == EINTR) continue;
            gone = true;
            break;
        }
        if (ready == 0) {
            if constexpr (requires { source.idle(); }) source.idle();
            continue;
        }
        if (fds[1].revents || stopping.load()) break;
        if (fds[0].revents & (POLLERR | POLLHUP | POLLNVAL)) gone = true;
        // Checked per event: a device that floods would otherwise never let the reader see a stop.
        while (!stopping.load(std::memory_order_relaxed)) {
            input_event ev{};
            const int rc = source.next(flag, ev);
            if (rc == -EAGAIN) {
                if (flag == LIBEVDEV_READ_FLAG_SYNC) {
                    flag = LIBEVDEV_READ_FLAG_NORMAL;
                    continue;
                }
                break;
            }
            if (rc == LIBEVDEV_READ_STATUS_SYNC && flag == LIBEVDEV_READ_FLAG_NORMAL) {
                // SYN_DROPPED: libevdev now hands out the difference to the device's real state.
                flag = LIBEVDEV_READ_FLAG_SYNC;
                continue;
            }
            if (rc < 0) {
                if (rc != -ENODEV) source.failed(rc);
                gone = true;
                break;
            }
            const InputEvent e{static_cast<double>(ev.input_event_sec) +
                                   static_cast<double>(ev.input_event_usec) * 1e-6,
                               ev.type, ev.code, ev.value};
            if (assembler.feed(e)) deliver(static_cast<const FrameAssembler&>(assembler));
        }
    }
    if (!gone || stopping.load()) return ReadEnd::stopped;
    if (assembler.liftAll(source.now())) deliver(static_cast<const FrameAssembler&>(assembler));
    return ReadEnd::gone;
}

} // namespace sorrelwick::multitouch
