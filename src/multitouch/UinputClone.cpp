// SPDX-License-Identifier: GPL-3.0-or-later
#include "multitouch/UinputClone.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <libevdev/libevdev-uinput.h>
#include <libevdev/libevdev.h>
#include <linux/input.h>
#include <linux/uinput.h>
#include <mutex>
#include <string>
#include <sys/ioctl.h>
#include <unistd.h>

namespace sorrelwick::multitouch {

namespace {

// A crash must not leave the desktop with a finger held forever on a clone: each clone keeps a
// ready frame lifting everything, written from the crash signal's handler (write is safe there).
struct CrashLift {
    // -1 marks a free entry; the fd is stored last, with release order, so the signal handler
    // never sees a half-built frame.
    std::atomic<int> fd{-1};
    // Room for a slot and tracking-id pair per slot, plus seven key releases and one SYN_REPORT,
    // which is eight more.
    std::array<input_event, 2 * PadState::slots + 8> frame{};
    std::size_t count = 0;
};
// At most eight clones get a crash lift; when all entries are taken, registerCrashLift finds no
// free entry and the clone goes without one.
std::array<CrashLift, 8> crashLifts;
constexpr std::array<int, 5> crashSignals = {SIGSEGV, SIGBUS, SIGABRT, SIGFPE, SIGILL};
std::array<struct sigaction, crashSignals.size()> previousActions{};

// The pads held now (one more than the fd, so that zero is "none"), for letting them go without a
// lock when the process ends at once.
std::array<std::atomic<int>, 8> grabbedPads{};

// Uses only atomic loads and write, with the result ignored, so it can run inside a signal
// handler.
void liftClones() {
    for (CrashLift& lift : crashLifts) {
        const int fd = lift.fd.load(std::memory_order_acquire);
        if (fd >= 0) [[maybe_unused]]
            auto n = ::write(fd, lift.frame.data(), lift.count * sizeof(input_event));
    }
}

// After lifting, the earlier action for this signal is restored and the signal raised again, so
// the previous handler or the default action still takes place.
extern "C" void liftClonesOnCrash(int sig) {
    liftClones();
    for (std::size_t i = 0; i < crashSignals.size(); ++i)
        if (crashSignals[i] == sig) ::sigaction(sig, &previousActions[i], nullptr);
    ::raise(sig);
}

// The handlers are installed once per process, when the first clone is created.
void registerCrashLift(int fd, const libevdev* device) {
    static std::once_flag installed;
    std::call_once(installed, [] {
        for (std::size_t i = 0; i < crashSignals.size(); ++i) {
            struct sigaction sa {};
            sa.sa_handler = liftClonesOnCrash;
            sigemptyset(&sa.sa_mask);
            // SA_NODEFER keeps the signal unblocked inside the handler, so the raise at its end is
            // delivered at once.
            sa.sa_flags = SA_NODEFER;
            ::sigaction(crashSignals[i], &sa, &previousActions[i]);
        }
    });
    for (CrashLift& lift : crashLifts) {
        if (lift.fd.load(std::memory_order_relaxed) >= 0) continue;
        std::size_t n = 0;
        auto add = [&](std::uint16_t type, std::uint16_t code, std::int32_t value) {
            lift.frame[n].type = type;
            lift.frame[n].code = code;
            lift.frame[n].value = value;
            ++n;
        };
        // The slot count is capped at PadState::slots so the frame fits; libevdev answers -1 for a
        // pad without slots, which adds no slot events.
        const int slots = std::min(libevdev_get_num_slots(device), PadState::slots);
        for (int s = 0; s < slots; ++s) {
            add(EV_ABS, ABS_MT_SLOT, s);
            add(EV_ABS, ABS_MT_TRACKING_ID, -1);
        }
        // For a 5-slot pad the frame holds 10 slot events, 7 key releases and the SYN_REPORT: 18
        // events.
        for (std::uint16_t key : {BTN_LEFT, BTN_TOUCH, BTN_TOOL_FINGER, BTN_TOOL_DOUBLETAP,
                                  BTN_TOOL_TRIPLETAP, BTN_TOOL_QUADTAP, BTN_TOOL_QUINTTAP})
            add(EV_KEY, key, 0);
        add(EV_SYN, SYN_REPORT, 0);
        lift.count = n;
        lift.fd.store(fd, std::memory_order_release);
        return;
    }
}

// Clears every entry holding this fd; entries holding other descriptors are left untouched.
void unregisterCrashLift(int fd) {
    for (CrashLift& lift : crashLifts) {
        int expected = fd;
        lift.fd.compare_exchange_strong(expected, -1);
    }
}

} // namespace

// error is set to 0 on success, else to an errno, and null is returned.
std::unique_ptr<UinputClone> UinputClone::create(const libevdev* device, int& error, const char* uinputPath) {
    error = 0;
    // The copy carries the new name; libevdev reads everything else from the pad's own record.
    libevdev* copy = libevdev_new();
    if (!copy) {
        error = ENOMEM;
        return nullptr;
    }
    const char* name = libevdev_get_name(device);
    // The suffix lets isCloneName recognise the clone, so a scan never takes it for a pad; a pad
    // without a name becomes "Touchpad" plus the suffix.
    libevdev_set_name(copy, (std::string(name ? name : "Touchpad") + std::string(suffix)).c_str());
    libevdev_set_id_bustype(copy, libevdev_get_id_bustype(device));
    libevdev_set_id_vendor(copy, libevdev_get_id_vendor(device));
    libevdev_set_id_product(copy, libevdev_get_id_product(device));
    libevdev_set_id_version(copy, libevdev_get_id_version(device));
    for (unsigned prop = 0; prop <= INPUT_PROP_MAX; ++prop)
        if (libevdev_has_property(device, prop)) libevdev_enable_property(copy, prop);
    for (unsigned type = 1; type <= EV_MAX; ++type) {
        // Force feedback and autorepeat are not carried over to the clone.
        if (!libevdev_has_event_type(device, type) || type == EV_FF || type == EV_REP) continue;
        libevdev_enable_event_type(copy, type);
        const int max = libevdev_event_type_get_max(type);
        for (int code = 0; code <= max; ++code) {
            const auto c = static_cast<unsigned>(code);
            if (!libevdev_has_event_code(device, type, c)) continue;
            if (type == EV_ABS) {
                // The absinfo is copied so the clone keeps the pad's ranges and resolutions.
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
    // The copy is freed on both paths; the uinput device is already built or has failed.
    libevdev_free(copy);
    if (rc != 0) {
        // libevdev answers a negative errno, turned positive here.
        error = -rc;
        ::close(fd);
        return nullptr;
    }
    // The crash lift is registered on the uinput descriptor, the one the clone's events are
    // written to.
    registerCrashLift(fd, device);
    return std::unique_ptr<UinputClone>(new UinputClone(uinput));
}

UinputClone::UinputClone(libevdev_uinput* uinput) : uinput_(uinput) {
    buffer_.reserve(128);
}

// Unregistering first keeps the crash handler from writing to a descriptor that has been closed
// and perhaps reused; the fd passed in at creation is closed here after the device is destroyed.
UinputClone::~UinputClone() {
    const int fd = libevdev_uinput_get_fd(uinput_);
    unregisterCrashLift(fd);
    libevdev_uinput_destroy(uinput_);
    ::close(fd);
}

// Only type, code and value are copied; the time fields stay zero.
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
    // Short writes continue from where they stopped, and EINTR is retried.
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

// True exactly when the name ends with the suffix that create appends.
bool UinputClone::isCloneName(std::string_view name) {
    return name.size() >= suffix.size() && name.substr(name.size() - suffix.size()) == suffix;
}

// Reads libevdev's cached state; slots beyond PadState::slots and codes the pad lacks keep their
// default values.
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
    // The current slot is asked for only when the pad has slots.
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

// The grab comes first; on success fd + 1 goes into the first free entry, and when all eight are
// taken the pad stays grabbed without being recorded for abandonAll.
int grabDevice(int fd) {
    if (::ioctl(fd, EVIOCGRAB, reinterpret_cast<void*>(1)) < 0) return errno;
    for (auto& pad : grabbedPads) {
        int none = 0;
        if (pad.compare_exchange_strong(none, fd + 1)) break;
    }
    return 0;
}

// The entry is cleared before the ungrab, and the ungrab is tried even when the fd was never
// recorded.
void releaseDevice(int fd) {
    for (auto& pad : grabbedPads) {
        int held = fd + 1;
        if (pad.compare_exchange_strong(held, 0)) break;
    }
    ::ioctl(fd, EVIOCGRAB, reinterpret_cast<void*>(0));
}

// Lifts every clone, destroys them, then ungrabs the recorded pads; each entry is taken with an
// exchange, so a second call finds nothing left to do.
void abandonAll() {
    liftClones();
    for (CrashLift& lift : crashLifts)
        if (const int fd = lift.fd.exchange(-1); fd >= 0) ::ioctl(fd, UI_DEV_DESTROY);
    for (auto& pad : grabbedPads)
        if (const int held = pad.exchange(0); held > 0)
            ::ioctl(held - 1, EVIOCGRAB, reinterpret_cast<void*>(0));
}

} // namespace sorrelwick::multitouch
