// SPDX-License-Identifier: GPL-3.0-or-later
// Frame assembly and decoding costs, and the module's idle cost.

#include "engine/MultitouchSource.h"
#include "multitouch/FrameAssembler.h"
#include "multitouch/KeyboardActivity.h"
#include "multitouch/KeyboardReader.h"
#include "platform/MultitouchModule.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <dlfcn.h>
#include <fstream>
#include <linux/input-event-codes.h>
#include <set>
#include <string>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace sorrelwick;
using namespace sorrelwick::multitouch;

namespace {

const PadLayout pad{{0, 3209}, {0, 2097}, 5, false};

// One frame of five moving fingers as a real pad sends it: slot, x, y per finger, then SYN_REPORT.
std::vector<InputEvent> fiveFingerFrame(int step) {
    std::vector<InputEvent> events;
    for (int f = 0; f < 5; ++f) {
        events.push_back({0, EV_ABS, ABS_MT_SLOT, f});
        events.push_back({0, EV_ABS, ABS_MT_POSITION_X, 300 + f * 500 + step % 50});
        events.push_back({0, EV_ABS, ABS_MT_POSITION_Y, 1000 - step % 50});
    }
    events.push_back({0, EV_SYN, SYN_REPORT, 0});
    return events;
}

FrameAssembler fingersDown() {
    FrameAssembler assembler(pad);
    for (int f = 0; f < 5; ++f)
        assembler.seedSlot(f, 100 + f, 0, 0);
    return assembler;
}

void BM_AssembleFiveFingerFrame(benchmark::State& state) {
    FrameAssembler assembler = fingersDown();
    const std::vector<InputEvent> frames[2] = {fiveFingerFrame(0), fiveFingerFrame(1)};
    int i = 0;
    for (auto _ : state) {
        for (const InputEvent& e : frames[i ^= 1])
            benchmark::DoNotOptimize(assembler.feed(e));
        benchmark::DoNotOptimize(assembler.frame().data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(frames[0].size()));
    state.counters["events/frame"] = static_cast<double>(frames[0].size());
}
BENCHMARK(BM_AssembleFiveFingerFrame);

void BM_DecodeFiveFingerFrame(benchmark::State& state) {
    FrameAssembler assembler = fingersDown();
    for (const InputEvent& e : fiveFingerFrame(0))
        assembler.feed(e);
    const auto frame = assembler.frame();
    std::vector<Contact> contacts;
    for (auto _ : state) {
        MultitouchSource::decode(frame.data(), static_cast<std::int32_t>(frame.size()), contacts);
        benchmark::DoNotOptimize(contacts.data());
    }
}
BENCHMARK(BM_DecodeFiveFingerFrame);

void BM_AssembleAndDecodeFiveFingerFrame(benchmark::State& state) {
    FrameAssembler assembler = fingersDown();
    const std::vector<InputEvent> frames[2] = {fiveFingerFrame(0), fiveFingerFrame(1)};
    std::vector<Contact> contacts;
    int i = 0;
    for (auto _ : state) {
        for (const InputEvent& e : frames[i ^= 1])
            if (assembler.feed(e)) {
                const auto frame = assembler.frame();
                MultitouchSource::decode(frame.data(), static_cast<std::int32_t>(frame.size()), contacts);
                benchmark::DoNotOptimize(contacts.data());
            }
    }
}
BENCHMARK(BM_AssembleAndDecodeFiveFingerFrame);

// The same frames from a pad that reports pressure and size, with palm and thumb limits and a
// keyboard to consult: what classifying adds is the difference to BM_AssembleFiveFingerFrame
// (whose pad has no limits), divided by the five contacts.
void BM_AssembleFiveFingerFrameClassified(benchmark::State& state) {
    PadLayout layout = pad;
    layout.limits.palmPressure = 130;
    layout.limits.palmSize = 678;
    layout.limits.thumbSize = 480;
    layout.limits.thumbFromY = 1500;
    FrameAssembler assembler(layout);
    KeyboardActivity typing;
    typing.keyWentDown(-10);
    assembler.setTyping(&typing);
    for (int f = 0; f < 5; ++f)
        assembler.seedSlot(f, 100 + f, 0, 0);
    std::vector<InputEvent> frames[2] = {fiveFingerFrame(0), fiveFingerFrame(1)};
    for (int k = 0; k < 2; ++k) {
        std::vector<InputEvent> withValues;
        for (const InputEvent& e : frames[k]) {
            withValues.push_back(e);
            if (e.code == ABS_MT_POSITION_Y) {
                withValues.push_back({0, EV_ABS, ABS_MT_PRESSURE, 60 + k});
                withValues.push_back({0, EV_ABS, ABS_MT_TOUCH_MAJOR, 300 + k});
            }
        }
        frames[k] = withValues;
    }
    int i = 0;
    for (auto _ : state) {
        for (const InputEvent& e : frames[i ^= 1])
            benchmark::DoNotOptimize(assembler.feed(e));
        benchmark::DoNotOptimize(assembler.frame().data());
    }
    if (assembler.leftOutContacts() != 0) state.SkipWithError("a finger was left out");
    state.SetItemsProcessed(state.iterations() * 5);
}
BENCHMARK(BM_AssembleFiveFingerFrameClassified);

// The classification alone, per contact: the pad's limits and the typing check at landing.
void BM_ClassifyContact(benchmark::State& state) {
    ContactLimits limits;
    limits.palmPressure = 130;
    limits.palmSize = 678;
    limits.thumbSize = 480;
    limits.thumbFromY = 1500;
    KeyboardActivity typing;
    typing.keyWentDown(1.0);
    std::int32_t v = 0;
    double t = 2.0;
    for (auto _ : state) {
        v = (v + 7) & 255;
        t += 0.008;
        bool out = limits.leftOut(MT_TOOL_FINGER, v, 2 * v, 1000 + 4 * v) || typing.typingAt(t);
        benchmark::DoNotOptimize(out);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ClassifyContact);

// The classifier's judgement of one contact per frame in a band, where every behaviour rule runs
// (still, typing, jitter, border growth), and of one in the middle, which only the limits see.
void BM_ClassifyContactByBehaviour(benchmark::State& state) {
    const bool band = state.range(0) != 0;
    ContactLimits limits;
    limits.palmPressure = 130;
    limits.palmSize = 678;
    limits.thumbSize = 480;
    KeyboardActivity typing;
    typing.keyWentDown(1.0);
    ContactClassifier classifier(limits);
    classifier.setTyping(&typing);
    double t = 2.0;
    const float x0 = band ? 0.99f : 0.5f;
    classifier.land(0, t, x0, 0.05f, 300);
    int i = 0;
    for (auto _ : state) {
        // Jitter within the still radius, so the contact stays undecided (a new one every 0.3 s).
        if (++i % 37 == 0) classifier.land(0, t, x0, 0.05f, 300);
        t += 0.008;
        const float x = x0 - 0.002f * static_cast<float>(i & 1);
        benchmark::DoNotOptimize(classifier.judge(0, t, x, 0.05f, 3000, 1900, MT_TOOL_FINGER, 60, 300));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ClassifyContactByBehaviour)->ArgName("band")->Arg(0)->Arg(1);

std::set<std::string> threads() {
    std::set<std::string> tids;
    if (DIR* dir = opendir("/proc/self/task")) {
        while (dirent* e = readdir(dir))
            if (e->d_name[0] != '.') tids.insert(e->d_name);
        closedir(dir);
    }
    return tids;
}

bool sleeping(const std::string& tid) {
    std::ifstream in("/proc/self/task/" + tid + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("State:", 0) == 0) return line.find("S (sleeping)") != std::string::npos;
    return false;
}

long switches(const std::string& tid) {
    std::ifstream in("/proc/self/task/" + tid + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("voluntary_ctxt_switches:", 0) == 0) return std::atol(line.c_str() + 24);
    return -1;
}

std::atomic<int> idleFrames{0};
std::int32_t countFrame(MTDeviceRef, const MTTouch*, std::int32_t, double, std::int32_t) {
    ++idleFrames;
    return 0;
}

// A started device that receives nothing: the replay device holding a finger down with its next
// event an hour away. Its reader blocks in poll, as the evdev reader does; the counter is the
// reader thread's voluntary context switches during one second (0 means no wake-ups).
void BM_IdleReaderWakeupsPerSecond(benchmark::State& state) {
    const std::string path = "/tmp/sorrelwick-idle-" + std::to_string(getpid()) + ".txt";
    std::ofstream(path) << "N: idle pad\nI: 0018 0001 0002 0003\nB: 01 00 00 00 00 00 00 00 00\n"
                           "B: 01 00 00 00 00 00 00 00 00\nB: 01 00 00 00 00 00 00 00 00\n"
                           "B: 01 00 00 00 00 00 00 00 00\nB: 01 00 00 00 00 00 00 00 00\n"
                           "B: 01 20 00 00 00 00 00 00 00\nB: 03 00 00 00 00 00 80 60 02\n"
                           "A: 2f 0 1 0 0 0\nA: 35 0 100 0 0 0\nA: 36 0 100 0 0 0\n"
                           "E: 0.000000 0003 0039 1\nE: 0.000000 0003 0035 5\nE: 0.000000 0003 0036 5\n"
                           "E: 0.000000 0000 0000 0\nE: 3600.000000 0000 0000 0\n";
    setenv("SORRELWICK_REPLAY", path.c_str(), 1);
    setenv("SORRELWICK_REPLAY_PACE", "realtime", 1);
    void* module = dlopen(MT_MODULE_PATH, RTLD_NOW);
    if (!module) {
        state.SkipWithError(dlerror());
        return;
    }
    auto createList = reinterpret_cast<MTDeviceCreateListFn>(dlsym(module, "MTDeviceCreateList"));
    auto at = reinterpret_cast<MTDeviceListGetDeviceFn>(dlsym(module, "MTDeviceListGetDevice"));
    auto reg =
        reinterpret_cast<MTRegisterContactFrameCallbackFn>(dlsym(module, "MTRegisterContactFrameCallback"));
    auto start = reinterpret_cast<MTDeviceStartFn>(dlsym(module, "MTDeviceStart"));
    auto release = reinterpret_cast<MTDeviceListReleaseFn>(dlsym(module, "MTDeviceListRelease"));

    for (auto _ : state) {
        MTDeviceListRef list = createList();
        MTDeviceRef device = at(list, 0);
        const auto before = threads();
        reg(device, countFrame);
        start(device, 0);
        while (idleFrames.load() == 0)
            std::this_thread::yield();
        std::string reader;
        for (const auto& tid : threads())
            if (!before.count(tid)) reader = tid;
        while (!sleeping(reader)) // let it finish the first frame and block
            std::this_thread::yield();
        const long first = switches(reader);
        std::this_thread::sleep_for(std::chrono::seconds(1));
        const long second = switches(reader);
        state.counters["wakeups/s"] = static_cast<double>(second - first);
        const auto stopBegan = std::chrono::steady_clock::now();
        release(list); // stops the device: wakes and joins the reader
        state.counters["stop_ms"] =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - stopBegan).count();
    }
    std::remove(path.c_str());
}
BENCHMARK(BM_IdleReaderWakeupsPerSecond)->Iterations(1)->Unit(benchmark::kMillisecond);

// A keyboard that stays silent: readable never.
struct SilentKeyboard {
    int descriptor = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    int fd() const { return descriptor; }
    int next(unsigned, input_event&) { return -EAGAIN; }
};

// The keyboard reader while no key is pressed, on three keyboards that send nothing: its thread's
// voluntary context switches during one second (0 means no wake-ups).
void BM_IdleKeyboardReaderWakeupsPerSecond(benchmark::State& state) {
    for (auto _ : state) {
        SilentKeyboard keyboards[3];
        const int wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        std::atomic<bool> stopping{false};
        std::atomic<long> tid{0};
        KeyboardActivity activity;
        std::thread reader([&] {
            tid = syscall(SYS_gettid);
            readKeys(std::span<SilentKeyboard>(keyboards), wake, stopping, activity);
        });
        while (tid.load() == 0)
            std::this_thread::yield();
        const std::string name = std::to_string(tid.load());
        while (!sleeping(name))
            std::this_thread::yield();
        const long first = switches(name);
        std::this_thread::sleep_for(std::chrono::seconds(1));
        state.counters["wakeups/s"] = static_cast<double>(switches(name) - first);
        stopping = true;
        const std::uint64_t one = 1;
        [[maybe_unused]] auto n = write(wake, &one, sizeof one);
        reader.join();
        close(wake);
        for (SilentKeyboard& k : keyboards)
            close(k.descriptor);
    }
}
BENCHMARK(BM_IdleKeyboardReaderWakeupsPerSecond)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
