// SPDX-License-Identifier: GPL-3.0-or-later
#include "recogniser/EdgeEngine.h"
// Counts every allocation so the figures show what the recogniser costs the allocator.
#include "CountingAllocator.h"

#include <benchmark/benchmark.h>

#include <vector>

using namespace sorrelwick;

namespace {

struct Frame {
    std::vector<Contact> contacts;
    double dt;
};

/// What a hand does on a pad: slides on the edges, swipes and taps, ordinary pointing, all one
/// finger at a time and about 120 frames a second; `idleGap` empty frames between gestures.
std::vector<Frame> stream(int idleGap) {
    std::vector<Frame> frames;
    const double tick = 1.0 / 120;
    auto idle = [&] {
        for (int i = 0; i < idleGap; ++i)
            frames.push_back({{}, tick});
    };
    auto stroke = [&](float x0, float y0, float x1, float y1, int steps) {
        for (int i = 0; i <= steps; ++i) {
            const float f = static_cast<float>(i) / static_cast<float>(steps);
            frames.push_back({{Contact(1, 4, x0 + (x1 - x0) * f, y0 + (y1 - y0) * f)}, tick});
        }
        frames.push_back({{}, tick});
        idle();
    };
    auto tap = [&](float x, float y) {
        for (int i = 0; i < 8; ++i)
            frames.push_back({{Contact(1, 4, x, y)}, tick});
        frames.push_back({{}, tick});
    };
    stroke(0.97f, 0.2f, 0.97f, 0.8f, 60); // volume up
    stroke(0.02f, 0.8f, 0.02f, 0.3f, 60); // brightness down
    stroke(0.4f, 0.97f, 0.7f, 0.97f, 40); // top slide
    stroke(0.3f, 0.03f, 0.7f, 0.03f, 30); // bottom swipe
    stroke(0.4f, 0.4f, 0.6f, 0.55f, 50);  // pointing
    tap(0.97f, 0.95f);
    tap(0.97f, 0.95f);
    idle();
    tap(0.5f, 0.03f);
    tap(0.5f, 0.03f);
    idle();
    return frames;
}

void run(benchmark::State& state, const std::vector<Frame>& frames, EdgeConfig config = {}) {
    EdgeEngine engine;
    engine.setConfig(config);
    double now = 1000;
    std::size_t i = 0;
    std::vector<EdgeOutput> out; // reused, as the orchestrator does
    const long before = allocations.load();
    for (auto _ : state) {
        const Frame& f = frames[i];
        now += f.dt;
        engine.process(f.contacts, EdgeContext(now, true, false), out);
        benchmark::DoNotOptimize(out.data());
        if (++i == frames.size()) i = 0;
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["allocs/frame"] = benchmark::Counter(static_cast<double>(allocations.load() - before) /
                                                        static_cast<double>(state.iterations()));
}

void BM_EmptyFrameWhileIdle(benchmark::State& state) {
    run(state, {Frame{{}, 0.008}});
}

// Gestures back to back: one-finger frames plus the lift that ends each gesture.
void BM_OneFingerFrames(benchmark::State& state) {
    run(state, stream(0));
}

void BM_OneFingerFramesAllZonesOn(benchmark::State& state) {
    EdgeConfig config;
    config.threeFingerTap = true;
    config.swipeIn = EnumSet<PadEdge>::all();
    config.activeCorners = EnumSet<Corner>::all();
    run(state, stream(0), config);
}

// The same with idle stretches, as the pad mostly is.
void BM_RealisticStream(benchmark::State& state) {
    run(state, stream(60));
}

} // namespace

BENCHMARK(BM_EmptyFrameWhileIdle);
BENCHMARK(BM_OneFingerFrames);
BENCHMARK(BM_OneFingerFramesAllZonesOn);
BENCHMARK(BM_RealisticStream);
