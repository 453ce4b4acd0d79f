#pragma once

#include "platform/ModifierFlags.h"
#include "platform/linux/input/KeyboardModifiers.h"

#include <mutex>
#include <optional>
#include <string>

struct _XDisplay;

namespace sorrelwick {

/// The X server's modifier mask of the pointer, over a connection of its own that is opened on
/// first need and used under its lock (the touch thread asks).
class X11PointerMask {
public:
    /// `displayName` empty: $DISPLAY, and no connection at all when that is unset.
    explicit X11PointerMask(std::string displayName = {});
    ~X11PointerMask();
    X11PointerMask(const X11PointerMask&) = delete;
    X11PointerMask& operator=(const X11PointerMask&) = delete;

    std::optional<unsigned> mask();

private:
    std::string displayName_;
    std::mutex mutex_;
    _XDisplay* display_ = nullptr;
    bool tried_ = false;
};

/// The modifiers held now, read from the keyboards' own key state; in an X11 session where no
/// keyboard can be read, from the pointer's modifier mask (without Fn).
class LinuxModifierFlags final : public ModifierFlags {
public:
    explicit LinuxModifierFlags(std::string displayName = {});

    std::uint64_t flagsState() override { return keyboards_.flags(); }

private:
    X11PointerMask x11_;
    KeyboardModifiers keyboards_;
};

} // namespace sorrelwick
