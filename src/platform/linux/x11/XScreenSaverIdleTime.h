// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/IdleTime.h"

#include <string>

struct _XDisplay;

namespace sorrelwick {

/// Idle time from an X server's screen-saver extension. The display is opened on first use and
/// kept; when it cannot be opened, or lacks the extension, this source never answers.
class XScreenSaverIdleTime final : public IdleTime {
public:
    /// `displayName` empty: $DISPLAY.
    explicit XScreenSaverIdleTime(std::string displayName = {});
    ~XScreenSaverIdleTime() override;
    XScreenSaverIdleTime(const XScreenSaverIdleTime&) = delete;
    XScreenSaverIdleTime& operator=(const XScreenSaverIdleTime&) = delete;

    std::optional<double> secondsSinceLastInput() override;

private:
    bool open();

    std::string displayName_;
    _XDisplay* display_ = nullptr;
    void* info_ = nullptr; // XScreenSaverInfo, an unnamed struct in its header
    bool failed_ = false;
};

} // namespace sorrelwick
