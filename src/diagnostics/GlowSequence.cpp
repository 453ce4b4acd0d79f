// SPDX-License-Identifier: GPL-3.0-or-later
#include "diagnostics/GlowSequence.h"

#include "core/Scheduler.h"
#include "engine/GlowFeedback.h"
#include "overlays/EdgeGlow.h"

#include <cmath>
#include <memory>
#include <ostream>
#include <string>

namespace sorrelwick {

float GlowSequence::slidePosition(double clock) {
    // Swings between 0.25 and 0.85 around 0.55, one full cycle every 2π/1.5, about 4.19 s of
    // ticks. At clock 0 it gives 0.55, not startPosition.
    return static_cast<float>(0.55 + 0.3 * std::sin(1.5 * clock));
}

void GlowSequence::start(const Ports& ports) {
    GlowFeedback& glow = ports.glow;
    std::ostream& out = ports.out;
    // Flushes after each line, so whoever reads the output sees each marker as its phase begins.
    auto marker = [&out](const std::string& line) { out << line << '\n' << std::flush; };
    auto windowNumber = ports.windowNumber;

    glow.track(PadEdge::right, startPosition, EdgeGlow::volume);
    marker("GLOW-WINDOW " + std::to_string(windowNumber()));
    marker("A-SLIDING");

    // Advanced by the ticks alone, so a late tick slows the swing rather than skipping it.
    auto clock = std::make_shared<double>(0.0);
    // Each firing adds exactly one tick to the shared clock before placing the glow. The timer
    // keeps firing until the idle step invalidates it.
    const Timer timer = ports.scheduler.every(tick, [&glow, clock] {
        *clock += tick;
        glow.track(PadEdge::right, slidePosition(*clock), EdgeGlow::volume);
    });

    Scheduler& scheduler = ports.scheduler;
    // The returned work items are not kept, so the later steps stay at their fixed offsets from
    // start. The idle step captures the timer handle to stop the sliding.
    scheduler.after(idleAt, [&glow, timer, marker] {
        timer.invalidate();
        glow.end();
        marker("B-IDLE");
    });
    scheduler.after(cornerAt, [&glow, windowNumber, marker] {
        glow.pulse(GlowSpot::corner(Corner::topRight), EdgeGlow::corner, std::nullopt, cornerFlash);
        marker("C-CORNER " + std::to_string(windowNumber()));
    });
    scheduler.after(topAt, [&glow, windowNumber, marker] {
        glow.track(PadEdge::top, topPosition, EdgeGlow::keyboard);
        marker("D-TOP " + std::to_string(windowNumber()));
    });
    // endProcess runs as a scheduled task at endAt, one second after the top phase begins.
    scheduler.after(endAt, ports.endProcess);
}

} // namespace sorrelwick
