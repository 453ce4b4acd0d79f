// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/input/KeyboardModifiers.h"

#include "platform/EventFlags.h"
#include "platform/ModifierFlags.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <linux/input.h>
#include <poll.h>
#include <string>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace sorrelwick {

namespace {

// Pairs one evdev key code with the modifier flag it sets, so the left and right key of a pair set
// the same flag.
struct Modifier {
    unsigned key;
    std::uint64_t flag;
};

// Both hands of each modifier map to one flag, and KEY_FN maps to the secondary Fn bit, so any
// held key of a pair is enough to set its flag.
constexpr std::array<Modifier, 9> modifierKeys = {{
    {KEY_LEFTSHIFT, EventFlags::shift},
    {KEY_RIGHTSHIFT, EventFlags::shift},
    {KEY_LEFTCTRL, EventFlags::control},
    {KEY_RIGHTCTRL, EventFlags::control},
    {KEY_LEFTALT, EventFlags::option},
    {KEY_RIGHTALT, EventFlags::option},
    {KEY_LEFTMETA, EventFlags::command},
    {KEY_RIGHTMETA, EventFlags::command},
    {KEY_FN, ModifierFlags::secondaryFn},
}};

// Byte code / 8, bit code % 8: KEY_LEFTSHIFT (42) is bit 2 of byte 5. A code past the end of a
// short span reads as not held instead of out of bounds.
bool held(KeyBits keys, unsigned code) {
    return code / 8 < keys.size() && (keys[code / 8] >> (code % 8)) & 1u;
}

class EvdevKeyboard final : public KeyStateDevice {
public:
    explicit EvdevKeyboard(int fd) : fd_(fd) {}
    ~EvdevKeyboard() override { ::close(fd_); }
    // The bitmap is zeroed first, so a failed ioctl leaves no stale held keys; the result is 0 or
    // the negated errno.
    int readKeys(std::span<unsigned char> bits) override {
        std::fill(bits.begin(), bits.end(), 0);
        return ::ioctl(fd_, EVIOCGKEY(bits.size()), bits.data()) < 0 ? -errno : 0;
    }
    int eventFd() const override { return fd_; }
    // The descriptor is non-blocking as opened by scanDevInput, so the loop ends once the queue is
    // empty instead of waiting.
    void drain() override {
        input_event events[64];
        while (::read(fd_, events, sizeof events) > 0) {
        }
    }

private:
    int fd_;
};

} // namespace

// Keys that are not modifiers are never looked at; only the nine modifier bits can reach the
// result.
std::uint64_t modifierFlagsFromKeys(KeyBits keys) {
    std::uint64_t flags = 0;
    for (const Modifier& m : modifierKeys)
        if (held(keys, m.key)) flags |= m.flag;
    return flags;
}

std::uint64_t modifierFlagsFromX11Mask(unsigned mask) {
    // These are the core X11 ShiftMask, ControlMask, Mod1Mask and Mod4Mask bits; no bit is mapped
    // to Fn.
    constexpr unsigned shiftMask = 1u << 0, controlMask = 1u << 2, mod1Mask = 1u << 3, mod4Mask = 1u << 6;
    std::uint64_t flags = 0;
    if (mask & shiftMask) flags |= EventFlags::shift;
    if (mask & controlMask) flags |= EventFlags::control;
    if (mask & mod1Mask) flags |= EventFlags::option;
    if (mask & mod4Mask) flags |= EventFlags::command;
    return flags;
}

KeyboardModifiers::KeyboardModifiers(Scan scan, Mask fallbackMask, Clock clock)
    : scan_(std::move(scan)), fallbackMask_(std::move(fallbackMask)), clock_(std::move(clock)) {}

// Without a scan function the list simply becomes empty, which leaves the fallback mask to answer.
void KeyboardModifiers::rescan(double now) {
    keyboards_ = scan_ ? scan_() : decltype(keyboards_){};
    lastScan_ = now;
    scanned_ = true;
}

std::size_t KeyboardModifiers::keyboardCount() {
    std::lock_guard lock(mutex_);
    return keyboards_.size();
}

// The order matters: stopping_ is set, then the eventfd is made readable so the poll in watchLoop
// returns and sees it, then the thread is joined, and only then is the descriptor closed.
KeyboardModifiers::~KeyboardModifiers() {
    stopping_ = true;
    if (wakeFd_ >= 0) {
        const std::uint64_t one = 1;
        [[maybe_unused]] auto n = ::write(wakeFd_, &one, sizeof one);
    }
    if (watcher_.joinable()) watcher_.join();
    if (wakeFd_ >= 0) ::close(wakeFd_);
}

std::uint64_t KeyboardModifiers::flags() {
    // Once watching, the watcher thread keeps this value current, so no ioctl and no lock is taken
    // here.
    if (watching_.load(std::memory_order_relaxed)) return kept_.load(std::memory_order_relaxed);
    return readNow();
}

bool KeyboardModifiers::watch() {
    if (watching_) return true;
    // This first read also does the initial scan, so the checks below see the keyboards found now.
    kept_ = readNow();
    {
        std::lock_guard lock(mutex_);
        if (keyboards_.empty()) return false;
        for (const auto& k : keyboards_)
            if (k->eventFd() < 0) return false;
    }
    // The wake descriptor is created only after every check has passed, so a false return leaves
    // watching_ unset and no thread running.
    wakeFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wakeFd_ < 0) return false;
    watching_ = true;
    watcher_ = std::thread([this] { watchLoop(); });
    return true;
}

// Sleeps until a keyboard sends something, then reads every keyboard's modifiers once.
void KeyboardModifiers::watchLoop() {
    std::vector<pollfd> fds;
    while (!stopping_.load()) {
        fds.clear();
        {
            std::lock_guard lock(mutex_);
            for (const auto& k : keyboards_)
                fds.push_back({k->eventFd(), POLLIN, 0});
        }
        fds.push_back({wakeFd_, POLLIN, 0});
        // The timeout is rescanInterval in milliseconds (10 000), so readNow runs, and may rescan,
        // at least that often even when no key is touched.
        const int ready = ::poll(fds.data(), fds.size(), static_cast<int>(rescanInterval * 1000));
        if (ready < 0 && errno != EINTR) break;
        // The wake descriptor is always the last entry, and any event on it means the destructor
        // asked the loop to stop.
        if (fds.back().revents) break;
        {
            std::lock_guard lock(mutex_);
            for (const auto& k : keyboards_)
                if (k) k->drain();
        }
        kept_.store(readNow(), std::memory_order_relaxed);
    }
}

std::uint64_t KeyboardModifiers::readNow() {
    std::lock_guard lock(mutex_);
    const double now = clock_ ? clock_() : 0.0;
    // With lastScan_ at 100, a call at 109.9 keeps the list and a call at 110 scans again.
    if (!scanned_ || now - lastScan_ >= rescanInterval) rescan(now);
    std::array<unsigned char, keyBitsSize> bits{};
    std::uint64_t flags = 0;
    bool read = false;
    bool gone = false;
    for (auto& keyboard : keyboards_) {
        const int rc = keyboard->readKeys(bits);
        if (rc == 0) {
            read = true;
            flags |= modifierFlagsFromKeys(bits);
        } else {
            // A keyboard that fails to answer is dropped here and the nulls are erased after the
            // loop, so one lost device does not end the loop over the others.
            keyboard.reset();
            gone = true;
        }
    }
    if (gone) {
        std::erase(keyboards_, nullptr);
        // Backdating by one interval makes now - lastScan_ reach rescanInterval at the next call,
        // forcing a rescan.
        lastScan_ = now - rescanInterval; // look again at the next call
    }
    bits.fill(0); // no key but the modifiers outlives the call
    // The fallback is asked only when no keyboard answered; if it has no mask either, the result
    // is 0.
    if (!read && fallbackMask_)
        if (auto mask = fallbackMask_()) return modifierFlagsFromX11Mask(*mask);
    return flags;
}

std::vector<std::unique_ptr<KeyStateDevice>> KeyboardModifiers::scanDevInput() {
    std::vector<std::unique_ptr<KeyStateDevice>> found;
    DIR* dir = ::opendir("/dev/input");
    if (!dir) return found;
    while (dirent* e = ::readdir(dir)) {
        // Only the event nodes are opened; other entries, such as the mouse and joystick nodes,
        // are skipped.
        if (std::strncmp(e->d_name, "event", 5) != 0) continue;
        const std::string path = std::string("/dev/input/") + e->d_name;
        // The non-blocking flag lets drain empty the queue without waiting.
        const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        std::array<unsigned char, keyBitsSize> caps{};
        char name[256] = {};
        // EVIOCGBIT with EV_KEY fills the keys the device can send, not the keys held, so it says
        // whether the device has modifier keys at all.
        const bool ok = ::ioctl(fd, EVIOCGBIT(EV_KEY, caps.size()), caps.data()) >= 0 &&
                        ::ioctl(fd, EVIOCGNAME(sizeof name - 1), name) >= 0;
        const bool ours = std::strncmp(name, "Sorrelwick", 10) == 0;
        // On success, ownership of fd passes to EvdevKeyboard, which closes it; every other path
        // closes it here.
        if (ok && !ours && modifierFlagsFromKeys(caps) != 0)
            found.push_back(std::make_unique<EvdevKeyboard>(fd));
        else
            ::close(fd);
    }
    ::closedir(dir);
    return found;
}

} // namespace sorrelwick
