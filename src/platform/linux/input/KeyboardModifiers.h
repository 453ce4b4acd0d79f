// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <thread>
#include <vector>

namespace sorrelwick {

/// The evdev key bitmap of one keyboard, as EVIOCGKEY fills it (bit n = key code n held).
using KeyBits = std::span<const unsigned char>;
/// Bytes of a whole key bitmap (KEY_MAX + 1 bits).
constexpr std::size_t keyBitsSize = 0x300 / 8;

/// The modifier flags (KeyCombo's layout) of the keys held in `keys`: either Shift → Shift,
/// either Ctrl → Control, either Alt → Option, either Super/Meta → Command, KEY_FN → Fn.
std::uint64_t modifierFlagsFromKeys(KeyBits keys);
/// The same from an X11 pointer modifier mask (ShiftMask, ControlMask, Mod1 = Alt, Mod4 = Super);
/// X11 has no Fn.
std::uint64_t modifierFlagsFromX11Mask(unsigned mask);

/// One keyboard whose held keys can be asked for.
class KeyStateDevice {
public:
    virtual ~KeyStateDevice() = default;
    /// Fills `bits` (keyBitsSize bytes) with the keys held now; 0, or -errno (-ENODEV when gone).
    virtual int readKeys(std::span<unsigned char> bits) = 0;
    /// A descriptor that becomes readable when the keyboard sends an event; -1 when there is none.
    virtual int eventFd() const { return -1; }
    /// Reads and drops what the keyboard sent (only that it sent something matters).
    virtual void drain() {}
};

/// The modifiers held over every keyboard this user may read, asked of the keyboards themselves
/// (no key event is read, nothing but the five modifier flags leaves a call, nothing is kept or
/// logged). Where no keyboard can be read, `fallbackMask` (the X11 pointer's mask) answers.
/// Keyboards are looked for again when one goes away and every `rescanInterval` seconds.
class KeyboardModifiers {
public:
    using Scan = std::function<std::vector<std::unique_ptr<KeyStateDevice>>()>;
    using Mask = std::function<std::optional<unsigned>()>;
    using Clock = std::function<double()>;
    static constexpr double rescanInterval = 10.0;

    KeyboardModifiers(Scan scan, Mask fallbackMask, Clock clock);

    ~KeyboardModifiers();
    KeyboardModifiers(const KeyboardModifiers&) = delete;
    KeyboardModifiers& operator=(const KeyboardModifiers&) = delete;
    KeyboardModifiers(KeyboardModifiers&&) = delete;

    /// Thread-safe; one ioctl per keyboard, or, once `watch` runs, one load of the kept value.
    std::uint64_t flags();
    std::size_t keyboardCount();
    /// Keeps the flags from then on in a thread of its own that sleeps until a keyboard sends
    /// something (and looks for keyboards again every `rescanInterval`), so `flags` is one load.
    /// False, and nothing changes, unless every keyboard found has an event descriptor.
    bool watch();

    /// The keyboards under /dev/input that this user may open, but never our own virtual devices.
    static std::vector<std::unique_ptr<KeyStateDevice>> scanDevInput();

private:
    void rescan(double now);
    std::uint64_t readNow();
    void watchLoop();

    Scan scan_;
    Mask fallbackMask_;
    Clock clock_;
    std::mutex mutex_;
    std::vector<std::unique_ptr<KeyStateDevice>> keyboards_;
    double lastScan_ = 0;
    bool scanned_ = false;
    std::atomic<bool> watching_{false};
    std::atomic<std::uint64_t> kept_{0};
    std::atomic<bool> stopping_{false};
    int wakeFd_ = -1;
    std::thread watcher_;
};

} // namespace sorrelwick
