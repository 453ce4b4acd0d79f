// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/x11/X11RawKeys.h"

#include "core/MonotonicClock.h"
#include "platform/EventFlags.h"
#include "platform/linux/x11/XConnectionLoss.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace sorrelwick {

bool X11RawKeys::postedByPrograms(const std::string& deviceName) {
    return deviceName.find("XTEST") != std::string::npos || deviceName.starts_with("Sorrelwick");
}

X11RawKeys::X11RawKeys(std::string displayName, TypingKey typingKey, Ignore ignore)
    : displayName_(std::move(displayName)), typingKey_(std::move(typingKey)), ignore_(std::move(ignore)) {}

X11RawKeys::~X11RawKeys() {
    stop();
}

bool X11RawKeys::start() {
    if (running()) return true;
    const char* env = std::getenv("DISPLAY");
    if (displayName_.empty() && (!env || !*env)) return false;
    display_ = XOpenDisplay(displayName_.empty() ? nullptr : displayName_.c_str());
    if (!display_) return false;
    // The server may go at any moment from here: every call then fails instead of ending the process.
    XConnectionLoss::watch(display_);
    // From 2.1 on the server sends raw events also while another client grabs the keyboard (a
    // password prompt, a virtual machine, a full-screen game); it answers with what it offers up to 2.2.
    int event = 0, error = 0, major = 2, minor = 2;
    if (!XQueryExtension(display_, "XInputExtension", &opcode_, &event, &error) ||
        XIQueryVersion(display_, &major, &minor) != Success || major < 2 || (major == 2 && minor < 1)) {
        XCloseDisplay(display_);
        display_ = nullptr;
        return false;
    }
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(bits, XI_RawKeyPress);
    XISetMask(bits, XI_RawKeyRelease);
    XISetMask(bits, XI_HierarchyChanged);
    // Every device, slaves and masters; a master's copy of its slave's key is passed over below.
    XIEventMask mask{XIAllDevices, sizeof bits, bits};
    XISelectEvents(display_, DefaultRootWindow(display_), &mask, 1);
    readModifierMap();
    readDevices();
    int xwaylandOpcode = 0;
    xwayland_ = XQueryExtension(display_, "XWAYLAND", &xwaylandOpcode, &event, &error) || hasXWaylandDevice();
    XSync(display_, False);
    wakeFd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    stopping_ = false;
    running_.store(true, std::memory_order_release);
    thread_ = std::thread([this] { read(); });
    return true;
}

void X11RawKeys::stop() {
    stopping_ = true;
    if (wakeFd_ >= 0) {
        const std::uint64_t one = 1;
        [[maybe_unused]] auto n = write(wakeFd_, &one, sizeof one);
    }
    if (thread_.joinable()) thread_.join();
    if (wakeFd_ >= 0) close(wakeFd_);
    wakeFd_ = -1;
    if (display_) XCloseDisplay(display_);
    display_ = nullptr;
    running_.store(false, std::memory_order_release);
    flags_.store(0, std::memory_order_relaxed);
}

// Which keycodes are Shift, Control, Alt (Mod1) and Super (Mod4), as the server's map says now.
void X11RawKeys::readModifierMap() {
    modifierOf_.fill(0);
    lockKey_.reset();
    XModifierKeymap* map = XGetModifierMapping(display_);
    if (!map) return;
    for (int mod = 0; mod < 8; ++mod) {
        std::uint64_t flag = 0;
        switch (mod) {
        case ShiftMapIndex:
            flag = EventFlags::shift;
            break;
        case ControlMapIndex:
            flag = EventFlags::control;
            break;
        case Mod1MapIndex:
            flag = EventFlags::option;
            break;
        case Mod4MapIndex:
            flag = EventFlags::command;
            break;
        default:
            break;
        }
        for (int k = 0; k < map->max_keypermod; ++k) {
            const KeyCode code = map->modifiermap[mod * map->max_keypermod + k];
            if (code == 0) continue;
            // Caps Lock, Num Lock and the like are modifiers too: never typing, never a flag.
            if (flag)
                modifierOf_[code] |= flag;
            else
                lockKey_.set(code);
        }
    }
    XFreeModifiermap(map);
}

bool X11RawKeys::xwaylandDevice(const std::string& deviceName) {
    return deviceName.starts_with("xwayland-");
}

// Older XWayland servers have no extension of their own to say so, but name their devices after themselves.
bool X11RawKeys::hasXWaylandDevice() const {
    int count = 0;
    XIDeviceInfo* devices = XIQueryDevice(display_, XIAllDevices, &count);
    bool found = false;
    for (int i = 0; i < count; ++i)
        found = found || (devices[i].name && xwaylandDevice(devices[i].name));
    if (devices) XIFreeDeviceInfo(devices);
    return found;
}

void X11RawKeys::readDevices() {
    ignored_.clear();
    if (!ignore_) return;
    int count = 0;
    XIDeviceInfo* devices = XIQueryDevice(display_, XIAllDevices, &count);
    for (int i = 0; i < count; ++i)
        if (devices[i].name && ignore_(devices[i].name)) ignored_.push_back(devices[i].deviceid);
    if (devices) XIFreeDeviceInfo(devices);
}

void X11RawKeys::key(int keycode, bool down, bool repeat) {
    if (keycode < 0 || keycode >= 256) return;
    const auto k = static_cast<std::size_t>(keycode);
    if (modifierOf_[k]) {
        held_.set(k, down);
        std::uint64_t flags = 0;
        for (std::size_t i = 0; i < held_.size(); ++i)
            if (held_.test(i)) flags |= modifierOf_[i];
        flags_.store(flags, std::memory_order_relaxed);
        return;
    }
    if (!down || repeat || lockKey_.test(k)) return;
    const double now = monotonicNow();
    lastTyping_.store(now, std::memory_order_relaxed);
    if (typingKey_) typingKey_(now);
}

void X11RawKeys::read() {
    const int xfd = ConnectionNumber(display_);
    while (!stopping_.load()) {
        while (XPending(display_) > 0) {
            XEvent ev;
            XNextEvent(display_, &ev);
            if (ev.type == MappingNotify) {
                XRefreshKeyboardMapping(&ev.xmapping);
                if (ev.xmapping.request == MappingModifier) readModifierMap();
                continue;
            }
            XGenericEventCookie* cookie = &ev.xcookie;
            if (cookie->type != GenericEvent || cookie->extension != opcode_ ||
                !XGetEventData(display_, cookie))
                continue;
            if (cookie->evtype == XI_HierarchyChanged) {
                readDevices();
            } else if (cookie->evtype == XI_RawKeyPress || cookie->evtype == XI_RawKeyRelease) {
                const auto* raw = static_cast<const XIRawEvent*>(cookie->data);
                // At this version a key comes from its keyboard and again from the master it is
                // attached to (unless that keyboard is grabbed): it counts once, from the keyboard.
                if (raw->deviceid == raw->sourceid &&
                    std::find(ignored_.begin(), ignored_.end(), raw->sourceid) == ignored_.end())
                    key(raw->detail, cookie->evtype == XI_RawKeyPress, (raw->flags & XIKeyRepeat) != 0);
            }
            XFreeEventData(display_, cookie);
        }
        // A broken connection reads as readable for ever, with nothing queued.
        if (XConnectionLoss::broken(display_)) break;
        pollfd fds[2] = {{xfd, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) continue;
        if (fds[1].revents) return;
        if (fds[0].revents & (POLLERR | POLLHUP | POLLNVAL)) break;
    }
    if (stopping_.load()) return;
    // The server went: nothing more will be held or typed.
    flags_.store(0, std::memory_order_relaxed);
    running_.store(false, std::memory_order_release);
}

} // namespace sorrelwick
