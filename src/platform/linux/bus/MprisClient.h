// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/QuietSpell.h"

#include <map>
#include <string>
#include <string_view>

namespace sorrelwick {

/// Sends play/pause, next and previous straight to a media player over D-Bus (MPRIS), for when
/// no media key can be posted. Prefers a player that is playing, else the first one found.
/// A player that let a call time out is passed over for a quiet spell, and so is the bus when it
/// did not answer in time.
class MprisClient {
public:
    static constexpr unsigned long long callTimeoutMicroseconds = 500'000;

    /// An empty address means the user's session bus.
    explicit MprisClient(std::string busAddress = {}, QuietSpell::Clock clock = {})
        : address_(std::move(busAddress)), clock_(std::move(clock)),
          busQuiet_(QuietSpell::defaultSeconds, clock_) {}

    /// `method` is "PlayPause", "Next" or "Previous". False with `error` set when no player took it.
    bool send(std::string_view method, std::string* error = nullptr);

private:
    void playerTimedOut(const std::string& name);

    std::string address_;
    QuietSpell::Clock clock_;
    QuietSpell busQuiet_;
    std::map<std::string, QuietSpell> playerQuiet_;
};

} // namespace sorrelwick
