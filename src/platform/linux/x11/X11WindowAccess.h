// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/WindowAccess.h"
#include "platform/linux/x11/X11Desktop.h"

namespace sorrelwick {

/// The active window on X11, read and moved through EWMH (frame extents included).
class X11WindowAccess final : public WindowAccess {
public:
    explicit X11WindowAccess(X11Desktop x11) : x11_(std::move(x11)) {}

    std::optional<WindowId> focusedWindow(std::int64_t pid) override {
        auto w = x11_.activeWindow();
        if (!w) return std::nullopt;
        // Focus may have moved to another application since the caller looked.
        if (pid != 0) {
            auto owner = x11_.windowPid(*w);
            if (owner && *owner != pid) return std::nullopt;
        }
        return *w;
    }
    std::optional<Point> position(WindowId w) override {
        auto f = x11_.frame(w);
        return f ? std::optional(f->origin) : std::nullopt;
    }
    std::optional<Size> size(WindowId w) override {
        auto f = x11_.frame(w);
        return f ? std::optional(f->size) : std::nullopt;
    }
    bool setPosition(WindowId w, Point p) override { return x11_.moveResize(w, p, std::nullopt); }
    bool setSize(WindowId w, Size s) override { return x11_.moveResize(w, std::nullopt, s); }

private:
    X11Desktop x11_;
};

} // namespace sorrelwick
