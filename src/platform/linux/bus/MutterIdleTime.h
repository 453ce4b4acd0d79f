// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/QuietSpell.h"
#include "platform/IdleTime.h"

#include <chrono>
#include <string>

struct sd_bus;

namespace sorrelwick {

/// Idle time from GNOME's idle monitor on the session bus (GNOME on X11 and on Wayland).
/// A call that gets no answer within the time-out counts as no answer, and so do the calls of the
/// quiet spell after it.
class MutterIdleTime final : public IdleTime {
public:
    /// `busAddress` empty: the user's session bus ($DBUS_SESSION_BUS_ADDRESS, else
    /// $XDG_RUNTIME_DIR/bus).
    explicit MutterIdleTime(std::string busAddress = {},
                            std::chrono::microseconds timeout = std::chrono::milliseconds(300),
                            QuietSpell::Clock clock = {});
    ~MutterIdleTime() override;
    MutterIdleTime(const MutterIdleTime&) = delete;
    MutterIdleTime& operator=(const MutterIdleTime&) = delete;

    std::optional<double> secondsSinceLastInput() override;

private:
    bool connect();
    void disconnect();

    std::string busAddress_;
    std::chrono::microseconds timeout_;
    QuietSpell quiet_;
    sd_bus* bus_ = nullptr;
};

} // namespace sorrelwick
