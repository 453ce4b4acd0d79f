#include "platform/linux/XTestKeySink.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <linux/input-event-codes.h>

namespace sorrelwick {

std::unique_ptr<XTestKeySink> XTestKeySink::open(const std::string& displayName, std::string* error) {
    Display* d = XOpenDisplay(displayName.empty() ? nullptr : displayName.c_str());
    if (!d) {
        if (error) *error = "cannot open X display \"" + displayName + "\"";
        return nullptr;
    }
    int ev, err, major, minor;
    if (!XTestQueryExtension(d, &ev, &err, &major, &minor)) {
        if (error) *error = "the X server has no XTest extension";
        XCloseDisplay(d);
        return nullptr;
    }
    return std::unique_ptr<XTestKeySink>(new XTestKeySink(d));
}

XTestKeySink::~XTestKeySink() {
    XCloseDisplay(display_);
}

void XTestKeySink::key(int evdevCode, bool down) {
    std::lock_guard lock(mutex_);
    // The X server's evdev driver numbers keys as the kernel code plus 8.
    XTestFakeKeyEvent(display_, static_cast<unsigned>(evdevCode + 8), down ? True : False, CurrentTime);
    XFlush(display_);
}

void XTestKeySink::button(int evdevButton, bool down) {
    unsigned x = evdevButton == BTN_MIDDLE ? 2 : evdevButton == BTN_RIGHT ? 3 : 1;
    std::lock_guard lock(mutex_);
    XTestFakeButtonEvent(display_, x, down ? True : False, CurrentTime);
    XFlush(display_);
}

} // namespace sorrelwick
