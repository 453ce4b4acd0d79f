#include "platform/linux/XTestKeySink.h"

#include "platform/linux/X11Desktop.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <linux/input-event-codes.h>

namespace sorrelwick {

std::unique_ptr<XTestKeySink> XTestKeySink::open(const std::string& displayName, std::string* error) {
    ignoreX11Errors();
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
    // X key codes stop at 255: keys above (Fn among them) have no X key.
    if (evdevCode < 0 || evdevCode + 8 > 255) return;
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
