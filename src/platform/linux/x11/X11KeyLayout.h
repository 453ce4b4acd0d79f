// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/linux/KeyLayout.h"

#include <memory>
#include <mutex>
#include <string>

typedef struct _XDisplay Display;

namespace sorrelwick {

/// The X server's keyboard map in its current group, read again on every question so a layout
/// switch is followed at once.
class X11KeyLayout final : public KeyLayout {
public:
    /// No layout when the display cannot be opened or has no XKB; an empty name means $DISPLAY.
    static std::unique_ptr<X11KeyLayout> open(const std::string& displayName);
    ~X11KeyLayout() override;

    std::optional<LayoutKey> find(char32_t character) override;

private:
    explicit X11KeyLayout(Display* d) : display_(d) {}
    std::mutex mutex_;
    Display* display_;
};

} // namespace sorrelwick
