// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "recogniser/EdgeConfig.h"
#include "recogniser/Touches.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

namespace sorrelwick {

/// Watches every frame, whatever the recogniser's phase, for a three-finger tap: at most three
/// fingers down together, briefly, none of them travelling. Lives across touches.
class ThreeFingerTracker {
public:
    static constexpr double maxDuration = 0.35;
    static constexpr float maxTravel = 0.04f; // x scaled by EdgeConfig::aspect

    /// One frame; `previousCount` is how many fingers touched in the frame before. True on the
    /// lift that ends a three-finger tap.
    bool feed(const Touches& touches, int previousCount, double now) {
        if (touches.n > 0) {
            if (previousCount == 0 || !touch_) {
                touch_ = Touch{now, touches.n, 0};
                origins_.clear();
            }
            touch_->maxCount = std::max(touch_->maxCount, touches.n);
            touches.forEach([&](const Contact& c) {
                auto origin = std::find_if(origins_.begin(), origins_.end(),
                                           [&](const Origin& o) { return o.id == c.id; });
                if (origin == origins_.end()) {
                    origins_.push_back({c.id, c.x, c.y}); // a late finger counts from where it lands
                    return;
                }
                touch_->travel = std::max(
                    touch_->travel, std::hypot((c.x - origin->x) * EdgeConfig::aspect, c.y - origin->y));
            });
            return false;
        }
        const bool tap = touch_ && previousCount > 0 && touch_->maxCount == 3 &&
                         now - touch_->start < maxDuration && touch_->travel < maxTravel;
        touch_.reset();
        origins_.clear();
        return tap;
    }

private:
    struct Touch {
        double start;
        int maxCount;
        float travel;
    };
    struct Origin {
        std::int32_t id;
        float x;
        float y;
    };

    std::optional<Touch> touch_;
    std::vector<Origin> origins_; // kept apart from touch_ so its storage is reused
};

} // namespace sorrelwick
