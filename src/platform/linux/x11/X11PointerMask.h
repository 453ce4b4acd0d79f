// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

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

} // namespace sorrelwick
