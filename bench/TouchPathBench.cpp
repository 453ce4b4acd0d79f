// SPDX-License-Identifier: GPL-3.0-or-later
// The touch thread's side of the orchestrator: what one frame costs the allocator from the decode
// to the hand-off, and how long a frame takes while the main thread keeps taking the same lock.
// Over the test rig's fakes and virtual main queue; the recogniser is the real one.
#include "CountingAllocator.h"

#include "ControllerRig.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

using namespace sorrelwick;
using namespace sorrelwick::testing;

namespace {

using Frame = std::vector<MTTouch>;

enum class Hand { empty, oneFinger, fiveFingers, slide };

/// A loop of frames that repeats without a lift: the pad with nothing on it, one finger pointing in
/// the middle, five fingers moving together, one finger sliding up and down the right edge.
std::vector<std::vector<Contact>> loop(Hand hand) {
    std::vector<std::vector<Contact>> frames;
    constexpr int n = 120;
    for (int i = 0; i < n; ++i) {
        const float a = 6.2831853f * static_cast<float>(i) / n;
        switch (hand) {
        case Hand::empty:
            frames.push_back({});
            break;
        case Hand::oneFinger:
            frames.push_back({Contact(1, 4, 0.5f + 0.1f * std::cos(a), 0.5f + 0.1f * std::sin(a))});
            break;
        case Hand::fiveFingers: {
            std::vector<Contact> hand5;
            for (int f = 0; f < 5; ++f)
                hand5.emplace_back(f + 1, 4, 0.2f + 0.15f * static_cast<float>(f) + 0.05f * std::cos(a),
                                   0.5f + 0.05f * std::sin(a));
            frames.push_back(hand5);
            break;
        }
        case Hand::slide:
            frames.push_back({Contact(1, 4, 0.98f, 0.5f + 0.2f * std::sin(a))});
            break;
        }
    }
    return frames;
}

const char* label(Hand hand) {
    switch (hand) {
    case Hand::empty:
        return "empty";
    case Hand::oneFinger:
        return "one finger";
    case Hand::fiveFingers:
        return "five fingers";
    case Hand::slide:
        break;
    }
    return "slide";
}

using Clock = std::chrono::steady_clock;

/// The rig's main queue, noting when the last task or wake was handed to it: the end of a frame's
/// critical section when the frame had outputs.
class StampingScheduler final : public Scheduler {
public:
    explicit StampingScheduler(Scheduler& queue) : queue_(queue) {}

    void async(Task task) override {
        handedAt = Clock::now();
        ++handed;
        queue_.async(std::move(task));
    }
    WorkItem after(double seconds, Task task) override { return queue_.after(seconds, std::move(task)); }
    Timer every(double seconds, Task task) override { return queue_.every(seconds, std::move(task)); }
    double uptime() const override { return queue_.uptime(); }
    std::unique_ptr<Wakeup> makeWakeup(Task task) override {
        struct Stamping final : Wakeup {
            Stamping(StampingScheduler& s, std::unique_ptr<Wakeup> inner) : s(s), inner(std::move(inner)) {}
            void signal() override {
                s.handedAt = Clock::now();
                ++s.handed;
                inner->signal();
            }
            StampingScheduler& s;
            std::unique_ptr<Wakeup> inner;
        };
        return std::make_unique<Stamping>(*this, queue_.makeWakeup(std::move(task)));
    }

    Clock::time_point handedAt;
    long handed = 0;

private:
    Scheduler& queue_;
};

/// A started controller whose finger is already down in the hand's steady state.
struct Running {
    ControllerRig rig;
    StampingScheduler queue{rig.scheduler};
    VrekController controller{{rig.touch, rig.haptics, rig.guard, rig.volume, rig.microphone, rig.display,
                               rig.keyboard, rig.permissions, rig.actions, rig.mediaKeys, rig.prefs, rig.hud,
                               rig.glow, rig.eyeBreak, queue, rig.modifiers, rig.power, rig.pointer}};
    std::vector<std::vector<Contact>> contacts;
    std::vector<Frame> frames;
    std::size_t next = 0;

    explicit Running(Hand hand) : contacts(loop(hand)) {
        for (const auto& c : contacts)
            frames.push_back(records(c));
        // The three-finger tracker then sees every frame too.
        rig.setMap([](GestureMap& m) { m.threeFingerTap = GestureAction(ActionKind::playPause); });
        controller.start();
        rig.scheduler.runPending();
        if (hand == Hand::slide) deliver(records({Contact(1, 4, 0.98f, 0.48f)}));
        for (int i = 0; i < 3 * static_cast<int>(frames.size()); ++i) // warm every buffer
            deliverNext();
    }
    ~Running() { rig.touch.stop(); }

    void deliver(const Frame& f) {
        rig.scheduler.advance(0.008);
        rig.touch.deliver(f.data(), static_cast<std::int32_t>(f.size()), 0.0);
        rig.scheduler.runPending();
    }
    const Frame& nextFrame() {
        const Frame& f = frames[next];
        if (++next == frames.size()) next = 0;
        return f;
    }
    void deliverNext() { deliver(nextFrame()); }
};

// Allocations between the module's records and the hand-off, per frame; the main queue's own work
// for the frame runs outside the count.
void BM_TouchPathAllocations(benchmark::State& state) {
    Running running(static_cast<Hand>(state.range(0)));
    state.SetLabel(label(static_cast<Hand>(state.range(0))));
    long counted = 0;
    for (auto _ : state) {
        const Frame& f = running.nextFrame();
        running.rig.scheduler.advance(0.008);
        const long before = allocations.load();
        running.rig.touch.deliver(f.data(), static_cast<std::int32_t>(f.size()), 0.0);
        counted += allocations.load() - before;
        running.rig.scheduler.runPending();
    }
    state.counters["allocs/frame"] =
        benchmark::Counter(static_cast<double>(counted) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_TouchPathAllocations)
    ->ArgName("hand")
    ->Arg(static_cast<int>(Hand::empty))
    ->Arg(static_cast<int>(Hand::oneFinger))
    ->Arg(static_cast<int>(Hand::fiveFingers))
    ->Arg(static_cast<int>(Hand::slide));

/// The main thread asking the recogniser through the event tap, as it does for every drag event:
/// each question takes the frame's lock. `pause` is the busy time between questions.
class Reader {
public:
    Reader(ControllerRig& rig, std::chrono::nanoseconds pause)
        : thread_([this, &rig, pause] {
              while (!stop_.load(std::memory_order_relaxed)) {
                  benchmark::DoNotOptimize(rig.tap.deliver(EventTap::EventType::leftMouseDragged));
                  questions_.fetch_add(1, std::memory_order_relaxed);
                  const auto until = std::chrono::steady_clock::now() + pause;
                  while (pause.count() > 0 && std::chrono::steady_clock::now() < until) {
                  }
              }
          }) {}
    ~Reader() {
        stop_.store(true);
        thread_.join();
    }
    long questions() const { return questions_.load(); }

private:
    std::atomic<bool> stop_{false};
    std::atomic<long> questions_{0};
    std::thread thread_;
};

// One `frame` call on the touch thread while a second thread keeps taking the same lock. The
// critical section (lock, recogniser, copy of the outputs) is timed from the call to the hand-off
// for frames with outputs, to the return for the others; the whole call adds the hand-off to the
// main queue. The main queue runs after each frame, outside the timing.
void BM_FrameUnderContention(benchmark::State& state) {
    Running running(static_cast<Hand>(state.range(0)));
    state.SetLabel(label(static_cast<Hand>(state.range(0))));
    ControllerRig& rig = running.rig;
    std::vector<double> section, whole;
    section.reserve(1u << 22);
    whole.reserve(1u << 22);
    Reader reader(rig, std::chrono::nanoseconds(state.range(1)));
    const auto& contacts = running.contacts;
    std::size_t i = 0;
    const long questionsBefore = reader.questions();
    for (auto _ : state) {
        rig.scheduler.advance(0.008);
        const long handed = running.queue.handed;
        const auto t0 = Clock::now();
        running.controller.frame(contacts[i]);
        const auto t1 = Clock::now();
        const auto end = running.queue.handed != handed ? running.queue.handedAt : t1;
        const double seconds = std::chrono::duration<double>(end - t0).count();
        state.SetIterationTime(seconds);
        if (section.size() < section.capacity()) {
            section.push_back(seconds);
            whole.push_back(std::chrono::duration<double>(t1 - t0).count());
        }
        rig.scheduler.runPending();
        if (++i == contacts.size()) i = 0;
    }
    const long questions = reader.questions() - questionsBefore;
    auto at = [](std::vector<double>& samples, double q) {
        auto nth = samples.begin() + static_cast<std::ptrdiff_t>(q * static_cast<double>(samples.size() - 1));
        std::nth_element(samples.begin(), nth, samples.end());
        return *nth * 1e9;
    };
    if (!section.empty()) {
        state.counters["median_ns"] = at(section, 0.5);
        state.counters["p99_ns"] = at(section, 0.99);
        state.counters["call_median_ns"] = at(whole, 0.5);
    }
    state.counters["reader_q/frame"] =
        static_cast<double>(questions) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_FrameUnderContention)
    ->ArgNames({"hand", "pause_ns"})
    ->ArgsProduct({{static_cast<int>(Hand::empty), static_cast<int>(Hand::oneFinger),
                    static_cast<int>(Hand::fiveFingers), static_cast<int>(Hand::slide)},
                   {0, 1000}})
    ->UseManualTime()
    ->Unit(benchmark::kNanosecond);

} // namespace
