// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/ModifierFlags.h"
#include "platform/linux/input/KeyboardModifiers.h"
#include "platform/linux/x11/X11PointerMask.h"
#include "platform/linux/x11/X11RawKeys.h"

#include <string>

namespace sorrelwick {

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
