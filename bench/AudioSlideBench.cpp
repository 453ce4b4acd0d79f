// SPDX-License-Identifier: GPL-3.0-or-later
// What one volume step of a slide costs on the main thread: a write and a read of the default
// output's level, against a private PulseAudio server the benchmark starts; and what a call
// costs when there is no server.
#include "actions/SystemVolume.h"
#include "platform/PulseServer.h"
#include "platform/linux/audio/PulseAudioHardware.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <thread>

using namespace sorrelwick;
using sorrelwick::testing::PulseServer;
using sorrelwick::testing::TempDir;

namespace {

struct Server {
    TempDir dir;
    std::unique_ptr<PulseServer> server;
    std::unique_ptr<PulseAudioHardware> audio;

    Server() {
        if (!PulseServer::installed()) return;
        server = std::make_unique<PulseServer>(dir);
        if (!server->start()) {
            server.reset();
            return;
        }
        audio = std::make_unique<PulseAudioHardware>(
            PulseAudioHardware::Options{server->address(), 0.5, 0.5, 0.5});
    }
};

Server& server() {
    static Server s;
    return s;
}

void setVolume(benchmark::State& state) {
    if (!server().audio) return state.SkipWithError("no private PulseAudio server");
    SystemVolume volume(*server().audio);
    int i = 0;
    for (auto _ : state)
        volume.setVolume(static_cast<float>(++i % 100) / 100.0f);
}
BENCHMARK(setVolume)->Unit(benchmark::kMicrosecond);

void readVolume(benchmark::State& state) {
    if (!server().audio) return state.SkipWithError("no private PulseAudio server");
    SystemVolume volume(*server().audio);
    for (auto _ : state)
        benchmark::DoNotOptimize(volume.volume());
}
BENCHMARK(readVolume)->Unit(benchmark::kMicrosecond);

// The first step of the first slide after start: with a fresh connection made by that step
// (cold), or made at start off the main thread a moment before (prepared). Only the step is timed.
void firstStep(benchmark::State& state) {
    if (!server().audio) return state.SkipWithError("no private PulseAudio server");
    const bool prepared = state.range(0) != 0;
    int i = 0;
    for (auto _ : state) {
        PulseAudioHardware audio({server().server->address(), 0.5, 0.5, 0.5});
        if (prepared) {
            audio.connectInBackground();
            std::this_thread::sleep_for(std::chrono::milliseconds(500)); // the program starting
        }
        SystemVolume volume(audio);
        const auto start = std::chrono::steady_clock::now();
        volume.setVolume(static_cast<float>(++i % 100) / 100.0f);
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}
BENCHMARK(firstStep)
    ->ArgName("prepared")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(30);

// With no sound server at all every call answers "no device" without waiting for a time-out.
void readVolumeWithoutServer(benchmark::State& state) {
    TempDir dir;
    PulseAudioHardware audio({"unix:" + (dir.path() / "nothing-here").string(), 60, 60, 60});
    SystemVolume volume(audio);
    for (auto _ : state)
        benchmark::DoNotOptimize(volume.volume());
}
BENCHMARK(readVolumeWithoutServer)->Unit(benchmark::kMicrosecond);

} // namespace
