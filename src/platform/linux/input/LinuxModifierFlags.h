// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/ModifierFlags.h"
#include "platform/linux/input/KeyboardModifiers.h"
#include "platform/linux/input/X11RawKeys.h"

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

/// The modifiers held now, read from the keyboards' own key state where any can be read; in an X11
/// session where none can, the value the X server's raw key events keep (without Fn), which a frame
/// reads with one load; else the pointer's modifier mask. The raw key events also tell `typingKey`
/// when a typing key goes down.
class LinuxModifierFlags final : public ModifierFlags {
public:
    explicit LinuxModifierFlags(std::string displayName = {}, X11RawKeys::TypingKey typingKey = {});

    std::uint64_t flagsState() override {
        if (fromRawKeys_ && raw_.running()) return raw_.flags();
        return keyboards_.flags();
    }
    /// Whether the X server's raw key events are heard (and tell of typing).
    bool hearsRawKeys() const { return raw_.running(); }
    bool readsKeyboards() const { return !fromRawKeys_; }

private:
    X11PointerMask x11_;
    KeyboardModifiers keyboards_;
    X11RawKeys raw_;
    bool fromRawKeys_ = false;
};

} // namespace sorrelwick
