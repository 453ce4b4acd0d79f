// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "recogniser/EdgeVocabulary.h"

#include <optional>

namespace sorrelwick {

/// Counts runs of quick taps per zone, for double and triple taps, and remembers when the last
/// counted tap lifted. Lives across touches; the recogniser decides what a count means.
class TapCounter {
public:
    /// The next tap of a run lifts within this many seconds of the previous one.
    static constexpr double window = 0.35;

    /// Corner taps count per corner; the bottom band is one zone.
    struct Zone {
        std::optional<Corner> corner; // empty: the bottom band
        friend bool operator==(const Zone&, const Zone&) = default;
    };

    /// A tap that counted lifted at `now` in `zone`: its place in the run (1, 2, 3...).
    int count(Zone zone, double now) {
        lastLift_ = now;
        const int n = last_ && last_->zone == zone && now - last_->time < window ? last_->count + 1 : 1;
        last_ = Last{zone, now, n};
        return n;
    }

    /// The run ended with its action: the next tap counts 1 again.
    void restart() { last_.reset(); }

    /// When the last counted tap lifted; long before any time the caller uses until then.
    double lastLift() const { return lastLift_; }

private:
    struct Last {
        Zone zone;
        double time;
        int count;
    };

    std::optional<Last> last_;
    double lastLift_ = -10.0; // no press at start-up falls within a window after it
};

} // namespace sorrelwick
