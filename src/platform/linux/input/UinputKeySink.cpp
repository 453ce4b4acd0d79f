// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/input/UinputKeySink.h"

#include "platform/linux/input/LinuxKeyCodes.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/uinput.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace sorrelwick {

std::unique_ptr<UinputKeySink> UinputKeySink::create(std::string* error, const char* node) {
    auto fail = [&](const char* what, int fd) -> std::unique_ptr<UinputKeySink> {
        if (error) *error = std::string(what) + ": " + std::strerror(errno);
        if (fd >= 0) ::close(fd);
        return nullptr;
    };
    int fd = ::open(node, O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return fail(node, -1);
    if (::ioctl(fd, UI_SET_EVBIT, EV_KEY) < 0 || ::ioctl(fd, UI_SET_EVBIT, EV_SYN) < 0 ||
        ::ioctl(fd, UI_SET_EVBIT, EV_REL) < 0 || ::ioctl(fd, UI_SET_RELBIT, REL_X) < 0 ||
        ::ioctl(fd, UI_SET_RELBIT, REL_Y) < 0)
        return fail("uinput event bits", fd);
    // Every key of the table, every typing key of ANSI, ISO and JIS keyboards (a shortcut that
    // follows the layout may land on any of them), Print and the media keys; the three buttons
    // make the desktop treat the device as a pointer too. No power or sleep key: logind would
    // watch the device for them.
    std::vector<int> keys;
    for (int k = KEY_ESC; k <= KEY_KPDOT; ++k)
        keys.push_back(k);
    for (int k = KEY_ZENKAKUHANKAKU; k <= KEY_KPJPCOMMA; ++k)
        keys.push_back(k);
    keys.push_back(KEY_YEN);
    for (const auto& [domain, evdev] : LinuxKeyCodes::table())
        keys.push_back(evdev);
    for (int k : {KEY_LEFTCTRL, KEY_LEFTALT, KEY_LEFTSHIFT, KEY_LEFTMETA, KEY_SYSRQ, KEY_PLAYPAUSE,
                  KEY_NEXTSONG, KEY_PREVIOUSSONG, BTN_LEFT, BTN_RIGHT, BTN_MIDDLE})
        keys.push_back(k);
    for (int k : keys)
        if (::ioctl(fd, UI_SET_KEYBIT, k) < 0) return fail("uinput key bits", fd);

    uinput_setup setup{};
    setup.id.bustype = BUS_VIRTUAL;
    setup.id.vendor = 0x5357;
    setup.id.product = 0x0001;
    std::strncpy(setup.name, "Sorrelwick virtual input", UINPUT_MAX_NAME_SIZE - 1);
    if (::ioctl(fd, UI_DEV_SETUP, &setup) < 0 || ::ioctl(fd, UI_DEV_CREATE) < 0)
        return fail("uinput device", fd);
    return std::unique_ptr<UinputKeySink>(new UinputKeySink(fd));
}

UinputKeySink::~UinputKeySink() {
    ::ioctl(fd_, UI_DEV_DESTROY);
    ::close(fd_);
}

void UinputKeySink::emit(int type, int code, int value) {
    input_event ev{};
    ev.type = static_cast<__u16>(type);
    ev.code = static_cast<__u16>(code);
    ev.value = value;
    (void)!::write(fd_, &ev, sizeof ev);
}

void UinputKeySink::key(int evdevCode, bool down) {
    emit(EV_KEY, evdevCode, down ? 1 : 0);
    emit(EV_SYN, SYN_REPORT, 0);
}

void UinputKeySink::button(int evdevButton, bool down) {
    key(evdevButton, down);
}

} // namespace sorrelwick
