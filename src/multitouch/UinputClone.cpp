#include "multitouch/UinputClone.h"

#include <cerrno>
#include <fcntl.h>
#include <libevdev/libevdev-uinput.h>
#include <libevdev/libevdev.h>
#include <linux/input.h>
#include <string>
#include <sys/ioctl.h>
#include <unistd.h>

namespace sorrelwick::multitouch {

std::unique_ptr<UinputClone> UinputClone::create(const libevdev* device, int& error, const char* uinputPath) {
    error = 0;
    // The copy carries the new name; libevdev reads everything else from the pad's own record.
    libevdev* copy = libevdev_new();
    if (!copy) {
        error = ENOMEM;
        return nullptr;
    }
    const char* name = libevdev_get_name(device);
    libevdev_set_name(copy, (std::string(name ? name : "Touchpad") + std::string(suffix)).c_str());
    libevdev_set_id_bustype(copy, libevdev_get_id_bustype(device));
    libevdev_set_id_vendor(copy, libevdev_get_id_vendor(device));
    libevdev_set_id_product(copy, libevdev_get_id_product(device));
    libevdev_set_id_version(copy, libevdev_get_id_version(device));
    for (unsigned prop = 0; prop <= INPUT_PROP_MAX; ++prop)
        if (libevdev_has_property(device, prop)) libevdev_enable_property(copy, prop);
    for (unsigned type = 1; type <= EV_MAX; ++type) {
        if (!libevdev_has_event_type(device, type) || type == EV_FF || type == EV_REP) continue;
        libevdev_enable_event_type(copy, type);
        const int max = libevdev_event_type_get_max(type);
        for (int code = 0; code <= max; ++code) {
            const auto c = static_cast<unsigned>(code);
            if (!libevdev_has_event_code(device, type, c)) continue;
            if (type == EV_ABS) {
                input_absinfo info = *libevdev_get_abs_info(device, c);
                libevdev_enable_event_code(copy, type, c, &info);
            } else {
                libevdev_enable_event_code(copy, type, c, nullptr);
            }
        }
    }
    const int fd = ::open(uinputPath, O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        error = errno;
        libevdev_free(copy);
        return nullptr;
    }
    libevdev_uinput* uinput = nullptr;
    const int rc = libevdev_uinput_create_from_device(copy, fd, &uinput);
    libevdev_free(copy);
    if (rc != 0) {
        error = -rc;
        ::close(fd);
        return nullptr;
    }
    return std::unique_ptr<UinputClone>(new UinputClone(uinput));
}

UinputClone::UinputClone(libevdev_uinput* uinput) : uinput_(uinput) {
    buffer_.reserve(128);
}

UinputClone::~UinputClone() {
    const int fd = libevdev_uinput_get_fd(uinput_);
    libevdev_uinput_destroy(uinput_);
    ::close(fd);
}

void UinputClone::write(std::span<const InputEvent> frame) {
    buffer_.clear();
    for (const InputEvent& e : frame) {
        input_event ev{};
        ev.type = e.type;
        ev.code = e.code;
        ev.value = e.value;
        buffer_.push_back(ev);
    }
    const std::size_t bytes = buffer_.size() * sizeof(input_event);
    const auto* data = reinterpret_cast<const char*>(buffer_.data());
    std::size_t done = 0;
    while (done < bytes) {
        const ssize_t n = ::write(libevdev_uinput_get_fd(uinput_), data + done, bytes - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return; // the clone is going away; the reader's end lifts what is left
        done += static_cast<std::size_t>(n);
    }
}

std::string UinputClone::devnode() const {
    const char* node = libevdev_uinput_get_devnode(uinput_);
    return node ? node : "";
}

bool UinputClone::isCloneName(std::string_view name) {
    return name.size() >= suffix.size() && name.substr(name.size() - suffix.size()) == suffix;
}

PadState padState(const libevdev* device) {
    PadState s;
    const int slots = libevdev_get_num_slots(device);
    for (int slot = 0; slot < slots && slot < PadState::slots; ++slot)
        for (int a = 0; a < PadState::mtAxes; ++a) {
            const auto code = static_cast<unsigned>(PadState::mtFirst + a);
            if (libevdev_has_event_code(device, EV_ABS, code))
                s.mt[static_cast<std::size_t>(slot)][static_cast<std::size_t>(a)] =
                    libevdev_get_slot_value(device, static_cast<unsigned>(slot), code);
        }
    if (slots > 0) s.slot = libevdev_get_current_slot(device);
    for (unsigned code = 0; code < s.abs.size(); ++code)
        if (libevdev_has_event_code(device, EV_ABS, code))
            s.abs[code] = libevdev_get_event_value(device, EV_ABS, code);
    for (int k = 0; k < PadState::keyCount; ++k) {
        const auto code = static_cast<unsigned>(PadState::keyFirst + k);
        if (libevdev_has_event_code(device, EV_KEY, code))
            s.keys[static_cast<std::size_t>(k)] = libevdev_get_event_value(device, EV_KEY, code) != 0;
    }
    return s;
}

int grabDevice(int fd) {
    return ::ioctl(fd, EVIOCGRAB, reinterpret_cast<void*>(1)) < 0 ? errno : 0;
}

void releaseDevice(int fd) {
    ::ioctl(fd, EVIOCGRAB, reinterpret_cast<void*>(0));
}

} // namespace sorrelwick::multitouch
