// SPDX-License-Identifier: GPL-3.0-or-later
// The cost of forwarding a grabbed pad's frames to its clone, and the delay that holding back a
// possible gesture adds to ordinary pointing.

#include "engine/MultitouchSource.h"
#include "engine/VrekController.h"
#include "multitouch/ForwardingPolicy.h"
#include "multitouch/KeyboardActivity.h"
#include "recogniser/EdgeEngine.h"
// Counts every allocation, for what a frame costs the allocator on the touch thread.
#include "CountingAllocator.h"

#include <benchmark/benchmark.h>

#include <linux/input-event-codes.h>
#include <vector>

using namespace sorrelwick;
using namespace sorrelwick::multitouch;

namespace {

const PadLayout pad{{0, 1000}, {0, 1000}, 5, false};

struct CountingSink final : FrameSink {
    std::size_t frames = 0;
    std::size_t events = 0;
    void write(std::span<const InputEvent> frame) override {
        ++frames;
        events += frame.size();
        benchmark::DoNotOptimize(frame.data());
    }
};

// One finger moving in the middle of the pad, as a precision touchpad reports it.
void movingFrame(std::vector<InputEvent>& out, double time, int x, int y) {
    out.clear();
    out.push_back({time, EV_ABS, ABS_MT_POSITION_X, x});
    out.push_back({time, EV_ABS, ABS_MT_POSITION_Y, y});
    out.push_back({time, EV_ABS, ABS_MT_PRESSURE, 40 + x % 7});
    out.push_back({time, EV_ABS, ABS_X, x});
    out.push_back({time, EV_ABS, ABS_Y, y});
    out.push_back({time, EV_ABS, ABS_PRESSURE, 40 + x % 7});
    out.push_back({time, EV_MSC, MSC_TIMESTAMP, static_cast<int>(time * 1e6)});
    out.push_back({time, EV_SYN, SYN_REPORT, 0});
}

void landing(ForwardingPolicy& policy, double time) {
    const InputEvent land[] = {{time, EV_ABS, ABS_MT_TRACKING_ID, 7},  {time, EV_ABS, ABS_MT_POSITION_X, 500},
                               {time, EV_ABS, ABS_MT_POSITION_Y, 500}, {time, EV_KEY, BTN_TOUCH, 1},
                               {time, EV_KEY, BTN_TOOL_FINGER, 1},     {time, EV_SYN, SYN_REPORT, 0}};
    for (const InputEvent& e : land)
        policy.event(e);
    policy.endFrame(FrameVerdict::pass);
}

// The policy alone: events in, the recogniser's verdict, the frame out to the clone.
void BM_ForwardPointingFrame(benchmark::State& state) {
    CountingSink sink;
    ForwardingPolicy policy(sink, [](ButtonEvent) { return false; });
    landing(policy, 0);
    std::vector<InputEvent> frame;
    int step = 0;
    for (auto _ : state) {
        ++step;
        movingFrame(frame, step * 0.008, 300 + step % 400, 300 + step % 300);
        for (const InputEvent& e : frame)
            policy.event(e);
        policy.endFrame(FrameVerdict::pass);
    }
    state.counters["forwarded"] = static_cast<double>(sink.frames);
}
BENCHMARK(BM_ForwardPointingFrame);

// The whole touch-thread path of one frame: assembly, decoding, the recogniser and its verdict,
// then the policy.
struct TouchPath {
    CountingSink sink;
    ForwardingPolicy policy{sink, [](ButtonEvent) { return false; }};
    FrameAssembler assembler{pad};
    KeyboardActivity typing;
    EdgeEngine engine;
    std::vector<Contact> contacts;
    std::vector<EdgeOutput> outputs;

    TouchPath() { assembler.setTyping(&typing); }

    void feed(const InputEvent& e) {
        if (const auto due = policy.deadline(); due && *due <= e.time && !policy.frameWaiting())
            policy.tick(*due);
        const bool done = policy.event(e);
        if (assembler.feed(e)) {
            const auto f = assembler.frame();
            MultitouchSource::decode(f.data(), static_cast<std::int32_t>(f.size()), contacts);
            engine.process(contacts, EdgeContext(e.time, true, false), outputs);
        }
        if (done) policy.endFrame(verdictOf(engine, e.time, true));
    }
};

void BM_ForwardPointingFrameWithRecogniser(benchmark::State& state) {
    TouchPath path;
    std::vector<InputEvent> frame;
    const InputEvent land[] = {{0, EV_ABS, ABS_MT_TRACKING_ID, 7},  {0, EV_ABS, ABS_MT_POSITION_X, 500},
                               {0, EV_ABS, ABS_MT_POSITION_Y, 500}, {0, EV_KEY, BTN_TOUCH, 1},
                               {0, EV_KEY, BTN_TOOL_FINGER, 1},     {0, EV_SYN, SYN_REPORT, 0}};
    for (const InputEvent& e : land)
        path.feed(e);
    int step = 0;
    for (auto _ : state) {
        ++step;
        movingFrame(frame, step * 0.008, 300 + step % 400, 300 + step % 300);
        for (const InputEvent& e : frame)
            path.feed(e);
    }
    state.counters["forwarded"] = static_cast<double>(path.sink.frames);
}
BENCHMARK(BM_ForwardPointingFrameWithRecogniser);

// Frames by which the first frame of a touch reaches the clone late, and what that is at 125 Hz:
// pointing that starts in the middle (none) and a finger that lands in the right band at mid
// height and moves left at 0.01 of the pad per frame (held until it has wandered off).
void BM_AddedPointingDelay(benchmark::State& state) {
    const bool band = state.range(0) != 0;
    const double period = 0.008;
    std::size_t late = 0;
    for (auto _ : state) {
        TouchPath path;
        late = 0;
        double t = 1.0;
        auto frameOf = [&](std::initializer_list<InputEvent> events) {
            for (InputEvent e : events) {
                e.time = t;
                path.feed(e);
            }
            if (path.sink.frames == 0) ++late;
            t += period;
        };
        const int x0 = band ? 970 : 500;
        frameOf({{0, EV_ABS, ABS_MT_TRACKING_ID, 9},
                 {0, EV_ABS, ABS_MT_POSITION_X, x0},
                 {0, EV_ABS, ABS_MT_POSITION_Y, 500},
                 {0, EV_KEY, BTN_TOUCH, 1},
                 {0, EV_KEY, BTN_TOOL_FINGER, 1},
                 {0, EV_SYN, SYN_REPORT, 0}});
        for (int i = 1; i <= 20; ++i)
            frameOf({{0, EV_ABS, ABS_MT_POSITION_X, x0 - 10 * i}, {0, EV_SYN, SYN_REPORT, 0}});
        benchmark::DoNotOptimize(path.sink.frames);
    }
    state.counters["frames_late"] = static_cast<double>(late);
    state.counters["ms_late_at_125Hz"] = static_cast<double>(late) * period * 1000;
}
BENCHMARK(BM_AddedPointingDelay)->ArgName("band")->Arg(0)->Arg(1);

// A finger that rests in the right band and then points: how late its frames reach the clone at
// most (the hold bound), in frames and ms at 125 Hz, whatever the rest lasts.
void BM_LongestHoldOfARestingBandTouch(benchmark::State& state) {
    const double period = 0.008;
    const int restFrames = static_cast<int>(state.range(0));
    double worst = 0;
    for (auto _ : state) {
        TouchPath path;
        std::vector<double> readAt;
        double t = 1.0;
        worst = 0;
        auto frameOf = [&](std::initializer_list<InputEvent> events) {
            for (InputEvent e : events) {
                e.time = t;
                path.feed(e);
            }
            readAt.push_back(t);
            // Every frame read so far and not yet out waits since it was read.
            const std::size_t out = path.sink.frames;
            if (out < readAt.size()) worst = std::max(worst, t - readAt[out]);
            t += period;
        };
        frameOf({{0, EV_ABS, ABS_MT_TRACKING_ID, 9},
                 {0, EV_ABS, ABS_MT_POSITION_X, 970},
                 {0, EV_ABS, ABS_MT_POSITION_Y, 500},
                 {0, EV_KEY, BTN_TOUCH, 1},
                 {0, EV_KEY, BTN_TOOL_FINGER, 1},
                 {0, EV_SYN, SYN_REPORT, 0}});
        for (int i = 1; i <= restFrames; ++i)
            frameOf({{0, EV_MSC, MSC_TIMESTAMP, i}, {0, EV_SYN, SYN_REPORT, 0}});
        for (int i = 1; i <= 20; ++i)
            frameOf({{0, EV_ABS, ABS_MT_POSITION_X, 970 - 20 * i}, {0, EV_SYN, SYN_REPORT, 0}});
        benchmark::DoNotOptimize(path.sink.frames);
    }
    state.counters["ms_held_at_most"] = worst * 1000;
}
BENCHMARK(BM_LongestHoldOfARestingBandTouch)->ArgName("rest_frames")->Arg(10)->Arg(125);

// Allocations on the touch thread per frame, from the pad's events to the verdict and the clone:
// pointing in the middle, a band touch let out after resting, a palm resting at the side.
void BM_TouchThreadAllocationsPerFrame(benchmark::State& state) {
    const int kind = static_cast<int>(state.range(0));
    TouchPath path;
    const int x0 = kind == 0 ? 500 : 975;
    auto frame = [&](double t, std::initializer_list<InputEvent> events) {
        for (InputEvent e : events) {
            e.time = t;
            path.feed(e);
        }
    };
    frame(1.0, {{0, EV_ABS, ABS_MT_TRACKING_ID, 9},
                {0, EV_ABS, ABS_MT_POSITION_X, x0},
                {0, EV_ABS, ABS_MT_POSITION_Y, 500},
                {0, EV_KEY, BTN_TOUCH, 1},
                {0, EV_KEY, BTN_TOOL_FINGER, 1},
                {0, EV_SYN, SYN_REPORT, 0}});
    // Past the hold bound and the rest rule, so the steady state is measured.
    double t = 1.0;
    for (int i = 0; i < 80; ++i)
        frame(t += 0.008, {{0, EV_MSC, MSC_TIMESTAMP, i}, {0, EV_SYN, SYN_REPORT, 0}});
    int step = 0;
    long counted = 0;
    for (auto _ : state) {
        ++step;
        const int dx = kind == 1 ? (step % 200) : (step % 2);
        const long before = allocations.load();
        frame(t += 0.008, {{0, EV_ABS, ABS_MT_POSITION_X, x0 - dx}, {0, EV_SYN, SYN_REPORT, 0}});
        counted += allocations.load() - before;
    }
    state.counters["allocs/frame"] = static_cast<double>(counted) / static_cast<double>(state.iterations());
    state.counters["forwarded"] = static_cast<double>(path.sink.frames);
}
BENCHMARK(BM_TouchThreadAllocationsPerFrame)->ArgName("middle0_letout1_palm2")->Arg(0)->Arg(1)->Arg(2);

} // namespace
