// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/WindowAccess.h"

#include <map>
#include <variant>
#include <vector>

namespace sorrelwick {

/// Windows a test describes per application; records every set call in order.
class FakeWindowAccess final : public WindowAccess {
public:
    // Either field may be empty, describing a window whose position or size cannot be read.
    struct Window {
        std::optional<Point> position;
        std::optional<Size> size;
    };
    struct SetPosition {
        WindowId window;
        Point position;
        friend bool operator==(const SetPosition&, const SetPosition&) = default;
    };
    struct SetSize {
        WindowId window;
        Size size;
        friend bool operator==(const SetSize&, const SetSize&) = default;
    };
    using Call = std::variant<SetPosition, SetSize>;

    // A pid with no entry in `focused` has no focused window.
    std::optional<WindowId> focusedWindow(std::int64_t pid) override {
        auto it = focused.find(pid);
        if (it == focused.end()) return std::nullopt;
        return it->second;
    }
    // An unknown window and a known one without a position both give no value.
    std::optional<Point> position(WindowId window) override {
        auto it = windows.find(window);
        return it == windows.end() ? std::nullopt : it->second.position;
    }
    std::optional<Size> size(WindowId window) override {
        auto it = windows.find(window);
        return it == windows.end() ? std::nullopt : it->second.size;
    }
    // Always reports success and leaves `windows` unchanged, so a later position or size read
    // still returns what the test set.
    bool setPosition(WindowId window, Point p) override {
        calls.push_back(SetPosition{window, p});
        return true;
    }
    bool setSize(WindowId window, Size s) override {
        calls.push_back(SetSize{window, s});
        return true;
    }

    std::map<std::int64_t, WindowId> focused; // pid -> its focused window
    std::map<WindowId, Window> windows;
    // Both kinds of set call share one vector, so their relative order can be checked.
    std::vector<Call> calls;
};

} // namespace sorrelwick
