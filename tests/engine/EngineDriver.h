#pragma once

#include "engine/EdgeEngine.h"

#include <vector>

namespace sorrelwick::testing {

/// Feeds a recogniser frames on a synthetic clock and collects what it reports.
struct EngineDriver {
    EdgeEngine engine;
    double t = 100; // an uptime well past start-up
    bool modifier = true;
    bool fine = false;
    std::vector<EdgeOutput> out;

    std::vector<EdgeOutput> frame(const std::vector<Contact>& contacts, double dt) {
        t += dt;
        auto got = engine.process(contacts, EdgeContext(t, modifier, fine));
        out.insert(out.end(), got.begin(), got.end());
        return got;
    }
    /// Finger `id` (state 4) at (x, y).
    std::vector<EdgeOutput> touch(float x, float y, double dt = 0.01, int id = 1) {
        return frame({Contact(id, 4, x, y)}, dt);
    }
    std::vector<EdgeOutput> lift(double dt = 0.01) { return frame({}, dt); }

    /// Lands `gap` after the previous frame, rests `hold`, lifts `liftAfter` later.
    void tap(float x, float y, double gap = 0.15, double hold = 0.05, double liftAfter = 0.03) {
        touch(x, y, gap);
        touch(x, y, hold);
        lift(liftAfter);
    }
    /// Lands at (x, a) and moves in `steps` equal steps to (x, b), 0.01 s apart; stays down.
    void strokeY(float x, float a, float b, int steps = 20) {
        touch(x, a);
        for (int i = 1; i <= steps; ++i)
            touch(x, a + (b - a) * static_cast<float>(i) / static_cast<float>(steps));
    }
    void strokeX(float y, float a, float b, int steps = 20) {
        touch(a, y);
        for (int i = 1; i <= steps; ++i)
            touch(a + (b - a) * static_cast<float>(i) / static_cast<float>(steps), y);
    }
};

} // namespace sorrelwick::testing
