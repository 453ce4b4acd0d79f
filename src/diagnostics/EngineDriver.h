// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "recogniser/EdgeEngine.h"

#include <set>
#include <string>
#include <vector>

namespace sorrelwick {

/// Feeds a fresh recogniser touch frames on a synthetic clock and collects everything it reports.
/// The self-test's scenarios and the recogniser's tests both drive it.
struct EngineDriver {
    EdgeEngine engine;
    double t = 100; // an uptime well past start-up; advanced only by frames
    bool modifier = true;
    bool fine = false;
    std::vector<EdgeOutput> out; // every output so far, in order

    /// Advances the clock by `dt` and feeds the frame; returns this frame's outputs.
    std::vector<EdgeOutput> frame(const std::vector<Contact>& contacts, double dt) {
        t += dt;
        auto got = engine.process(contacts, EdgeContext(t, modifier, fine));
        out.insert(out.end(), got.begin(), got.end());
        return got;
    }
    /// Finger `id` touching (state 4) at (x, y).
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
    /// Lands at (px, py) and moves in `steps` equal steps to (qx, qy), every frame `dt` after the
    /// previous one; stays down. A fixed coordinate stays exact: its difference is zero.
    void stroke(float px, float py, float qx, float qy, int steps, double dt = 0.01) {
        touch(px, py, dt);
        const auto n = static_cast<float>(steps);
        for (int i = 1; i <= steps; ++i) {
            const auto k = static_cast<float>(i);
            touch(px + (qx - px) * k / n, py + (qy - py) * k / n, dt);
        }
    }
    void strokeY(float x, float a, float b, int steps = 20) { stroke(x, a, x, b, steps); }
    void strokeX(float y, float a, float b, int steps = 20) { stroke(a, y, b, y, steps); }

    /// The sum of the amounts of every slide so far.
    double total() const {
        double sum = 0;
        for (const EdgeOutput& o : out)
            if (const auto* slide = o.as<EdgeOutput::Slide>()) sum += slide->amount;
        return sum;
    }
    /// The raw values of the edges of every slide begun so far.
    std::set<std::string> controls() const {
        std::set<std::string> edges;
        for (const EdgeOutput& o : out)
            if (const auto* began = o.as<EdgeOutput::SlideBegan>()) edges.emplace(began->edge.rawValue());
        return edges;
    }
};

} // namespace sorrelwick
