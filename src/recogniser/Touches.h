// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "recogniser/Contact.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace sorrelwick {

/// The touching contacts of one frame, without copying them.
struct Touches {
    const std::vector<Contact>& all;
    int n = 0;
    const Contact* first = nullptr;

    explicit Touches(const std::vector<Contact>& contacts) : all(contacts) {
        for (const Contact& c : contacts) {
            if (!touches(c)) continue;
            if (n++ == 0) first = &c;
        }
    }

    const Contact* find(std::int32_t id) const {
        for (const Contact& c : all)
            if (c.id == id && touches(c)) return &c;
        return nullptr;
    }

    template <class F>
    void forEach(F&& f) const {
        for (const Contact& c : all)
            if (touches(c)) f(c);
    }

    // A contact with a non-finite coordinate is treated like one that does not touch: nothing
    // sensible can be measured from it, and a NaN would otherwise travel into a slide amount.
    static bool touches(const Contact& c) {
        return c.isTouching() && std::isfinite(c.x) && std::isfinite(c.y);
    }
};

} // namespace sorrelwick
