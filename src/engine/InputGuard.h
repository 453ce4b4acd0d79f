// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/EventTap.h"

#include <functional>

namespace sorrelwick {

/// Withholds the left-button presses, releases and drags that belong to a gesture. The owner sets
/// the three questions before `install`; each answers true to drop the event at hand.
class InputGuard {
public:
    using Question = std::function<bool()>;

    explicit InputGuard(EventTap& tap) : tap_(tap) {}

    Question onMouseDown;
    Question onMouseUp;
    Question isDragging;

    /// Creates and enables the tap; true when it exists afterwards. Retried by the owner on false.
    bool install();
    bool isInstalled() const { return installed_; }

    /// What the tap does with one event: true drops it.
    bool handle(EventTap::EventType type);

private:
    static bool ask(const Question& question) { return question && question(); }

    EventTap& tap_;
    bool installed_ = false;
};

} // namespace sorrelwick
