// SPDX-License-Identifier: GPL-3.0-or-later
// The first audio call on a fresh client (connecting, subscribing to changes, finding the default
// output and its level) against a private sound server: PulseAudio, and PipeWire's PulseAudio
// service. This is what the first volume step of a slide costs after start and after the sound
// server restarted.
#include "platform/linux/audio/PulseAudioHardware.h"

#include "PulseServer.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

using namespace sorrelwick;
using testing::PulseServer;

namespace {

struct RunningServer {
    testing::TempDir dir;
    std::unique_ptr<PulseServer> server;
    std::string problem;

    explicit RunningServer(PulseServer::Kind kind) {
        if (!PulseServer::installed(kind)) {
            problem =
                std::string(PulseServer::name(kind)) + " is not installed (scripts/deps.sh installs it)";
            return;
        }
        server = std::make_unique<PulseServer>(dir, kind);
        if (!server->start()) {
            problem = server->problem();
            server.reset();
        }
    }
};

void firstCall(benchmark::State& state, PulseServer::Kind kind) {
    static RunningServer pulseaudio(PulseServer::Kind::pulseaudio);
    static RunningServer pipewire(PulseServer::Kind::pipewire);
    RunningServer& running = kind == PulseServer::Kind::pulseaudio ? pulseaudio : pipewire;
    if (!running.server) {
        state.SkipWithError(running.problem.c_str());
        return;
    }
    // A request time-out far beyond any answer: a call that waits for it shows as 30 s.
    PulseAudioHardware::Options options{running.server->address(), 30, 30};
    for (auto _ : state) {
        auto audio = std::make_unique<PulseAudioHardware>(options);
        auto t0 = std::chrono::steady_clock::now();
        auto device = audio->defaultOutputDevice();
        auto level = device ? audio->readLevel(*device, AudioProperty::virtualMainVolume) : std::nullopt;
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        if (!level) {
            state.SkipWithError("the server gave no level");
            return;
        }
    }
}

} // namespace

BENCHMARK_CAPTURE(firstCall, pulseaudio, PulseServer::Kind::pulseaudio)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(firstCall, pipewire, PulseServer::Kind::pipewire)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
