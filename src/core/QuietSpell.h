// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <functional>

namespace sorrelwick {

/// The rule every adapter that waits on a peer (a sound server, a bus service) follows: after a
/// call timed out, the next calls answer at once as "unavailable" for a while, then one tries the
/// peer again. A slide calls once a frame; a hung peer must cost one time-out, not one per frame.
class QuietSpell {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    static constexpr double defaultSeconds = 2.0;

    /// An empty `clock` is the steady clock; tests pass their own to move time by hand.
    explicit QuietSpell(double seconds = defaultSeconds, Clock clock = {})
        : length_(std::chrono::duration_cast<std::chrono::steady_clock::duration>(
              std::chrono::duration<double>(seconds))),
          clock_(std::move(clock)) {}

    /// True while calls should not try the peer.
    bool quiet() const { return now() < until_; }
    /// A call timed out: the spell starts now.
    void timedOut() { until_ = now() + length_; }

private:
    std::chrono::steady_clock::time_point now() const {
        return clock_ ? clock_() : std::chrono::steady_clock::now();
    }

    std::chrono::steady_clock::duration length_;
    Clock clock_;
    std::chrono::steady_clock::time_point until_{};
};

} // namespace sorrelwick
