// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>

namespace sorrelwick {

class GlowFeedback;
class Scheduler;

/// The `--glow-test` script: 18 s of the edge glow in four phases, with a marker line on
/// standard output at each phase, for watching or recording the glow.
class GlowSequence {
public:
    static constexpr double tick = 1.0 / 60.0;
    static constexpr double idleAt = 7.0;
    static constexpr double cornerAt = 14.0;
    static constexpr double topAt = 17.0;
    static constexpr double endAt = 18.0;
    static constexpr double cornerFlash = 0.6;
    static constexpr float startPosition = 0.5f;
    static constexpr float topPosition = 0.3f;

    struct Ports {
        GlowFeedback& glow;
        /// The glow window's number; builds the window when needed.
        std::function<std::uint64_t()> windowNumber;
        Scheduler& scheduler;
        std::ostream& out;
        /// Ends the process with status 0.
        std::function<void()> endProcess;
    };

    /// Lights the right edge, writes the first two markers and schedules the rest; returns at once.
    static void start(const Ports& ports);

    /// Where the sliding phase puts the glow once the clock reads `clock` seconds.
    static float slidePosition(double clock);
};

} // namespace sorrelwick
