// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/EventTap.h"

#include <vector>

namespace sorrelwick {

/// A tap that tests create, feed events to and inspect.
class FakeEventTap final : public EventTap {
public:
    bool create(std::initializer_list<EventType> types, Handler handler) override {
        ++createCalls;
        if (!canCreate) return false;
        this->types.assign(types.begin(), types.end());
        handler_ = std::move(handler);
        return true;
    }
    void attachToMainLoop() override { attached = true; }
    void enable() override { ++enableCalls; }

    /// Delivers one event as the system would; true when the handler dropped it. Without a
    /// created tap every event passes.
    bool deliver(EventType type) { return handler_ ? handler_(type) : false; }

    bool canCreate = true;
    int createCalls = 0;
    int enableCalls = 0;
    bool attached = false;
    std::vector<EventType> types;

private:
    Handler handler_;
};

} // namespace sorrelwick
