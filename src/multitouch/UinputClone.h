// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "multitouch/ForwardingPolicy.h"

#include <linux/input.h>
#include <memory>
#include <string>
#include <string_view>

struct libevdev;
struct libevdev_uinput;

namespace sorrelwick::multitouch {

/// A virtual copy of a touchpad made through uinput: the same name with `suffix`, bus, ids, event
/// codes, axes with their resolution and properties, so the desktop treats it as the pad itself.
class UinputClone final : public FrameSink {
public:
    static constexpr std::string_view suffix = " (Sorrelwick)";

    /// The clone of `device` (read, not changed); nullptr with `error` set (an errno) when uinput
    /// refuses. `uinputPath` is "/dev/uinput" but for tests.
    static std::unique_ptr<UinputClone> create(const libevdev* device, int& error,
                                               const char* uinputPath = "/dev/uinput");
    ~UinputClone() override;
    UinputClone(const UinputClone&) = delete;
    UinputClone& operator=(const UinputClone&) = delete;

    /// The whole frame in one write.
    void write(std::span<const InputEvent> frame) override;

    /// The clone's event node ("/dev/input/eventN"), empty when the kernel did not say.
    std::string devnode() const;
    /// Whether `name` is that of a clone (its pad is read in its place).
    static bool isCloneName(std::string_view name);

private:
    explicit UinputClone(libevdev_uinput* uinput);
    libevdev_uinput* uinput_;
    std::vector<::input_event> buffer_;
};

/// The pad's state as libevdev knows it, to start a forwarding policy from.
PadState padState(const libevdev* device);

/// Exclusive use of an open event device (EVIOCGRAB): 0, or the errno (EBUSY when another
/// program holds it). The grab belongs to the open file: closing it or a crash releases it.
int grabDevice(int fd);
void releaseDevice(int fd);

/// For a process that ends at once, from any thread or a signal handler (no lock, nothing freed):
/// every clone lifts what it holds and is destroyed, and every grabbed pad is let go.
void abandonAll();

} // namespace sorrelwick::multitouch
