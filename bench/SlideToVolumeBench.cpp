// SPDX-License-Identifier: GPL-3.0-or-later
// From a touch frame's delivery to the volume write that a real PulseAudio server acknowledged:
// the real orchestrator, recogniser and volume service over the PulseAudio adapter, against a
// private server the benchmark starts; the main queue runs at once after each frame. The other
// ports are the test rig's fakes.
#include "ControllerRig.h"
#include "platform/PulseServer.h"
#include "platform/fake/RelayAudioHardware.h"
#include "platform/linux/audio/PulseAudioHardware.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

using namespace sorrelwick;
using namespace sorrelwick::testing;

namespace {

using Clock = std::chrono::steady_clock;

/// The PulseAudio adapter, noting when each level write returned (the server has acknowledged it).
class StampedAudio final : public RelayAudioHardware {
public:
    using RelayAudioHardware::RelayAudioHardware;

    bool writeLevel(AudioDeviceId d, AudioProperty p, float level) override {
        const bool ok = RelayAudioHardware::writeLevel(d, p, level);
        written = Clock::now();
        ++writes;
        return ok;
    }

    Clock::time_point written;
    long writes = 0;
};

struct Server {
    TempDir dir;
    std::unique_ptr<PulseServer> server;
    std::unique_ptr<PulseAudioHardware> audio;
    std::string problem = "PulseAudio is not installed (scripts/deps.sh installs it)";

    Server() {
        if (!PulseServer::installed()) return;
        server = std::make_unique<PulseServer>(dir);
        if (!server->start()) {
            problem = server->problem();
            server.reset();
            return;
        }
        audio = std::make_unique<PulseAudioHardware>(PulseAudioHardware::Options{server->address(), 2, 2, 2});
    }
};

// Each frame moves the finger 0.04 of the pad's height along the right edge, more than one volume
// step of 1/16 at the slide's gain, so every frame writes; up and down between 0.3 and 0.7 keeps
// the level clear of its ends.
void BM_FrameToAcknowledgedVolume(benchmark::State& state) {
    static Server s;
    if (!s.audio) return state.SkipWithError(s.problem.c_str());
    s.server->setSinkChannels("testsink", {0.5, 0.5});

    ControllerRig rig;
    StampedAudio audio(*s.audio);
    SystemVolume volume(audio);
    VrekController controller({rig.touch, rig.haptics, rig.guard, volume, rig.microphone, rig.display,
                               rig.keyboard, rig.permissions, rig.actions, rig.mediaKeys, rig.prefs, rig.hud,
                               rig.glow, rig.eyeBreak, rig.scheduler, rig.modifiers, rig.power, rig.pointer});
    controller.start();
    auto frame = [&](float y) {
        rig.scheduler.advance(0.008);
        controller.frame({Contact(1, 4, 0.98f, y)});
        rig.scheduler.runPending();
    };
    frame(0.5f);
    frame(0.54f); // the slide begins
    float y = 0.54f;
    float dy = 0.04f;

    std::vector<double> samples;
    samples.reserve(1u << 20);
    long skipped = 0;
    for (auto _ : state) {
        if (y + dy > 0.71f || y + dy < 0.29f) dy = -dy;
        y += dy;
        const long before = audio.writes;
        rig.scheduler.advance(0.008);
        const std::vector<Contact> contacts{Contact(1, 4, 0.98f, y)};
        const auto t0 = Clock::now();
        controller.frame(contacts);
        rig.scheduler.runPending();
        if (audio.writes == before) {
            ++skipped;
            state.SetIterationTime(0);
            continue;
        }
        const double seconds = std::chrono::duration<double>(audio.written - t0).count();
        state.SetIterationTime(seconds);
        if (samples.size() < samples.capacity()) samples.push_back(seconds);
    }
    controller.frame({});
    rig.scheduler.runPending();
    rig.touch.stop();

    if (!samples.empty()) {
        auto at = [&](double q) {
            auto nth =
                samples.begin() + static_cast<std::ptrdiff_t>(q * static_cast<double>(samples.size() - 1));
            std::nth_element(samples.begin(), nth, samples.end());
            return *nth * 1e6;
        };
        state.counters["median_us"] = at(0.5);
        state.counters["p99_us"] = at(0.99);
    }
    state.counters["frames_without_write"] = static_cast<double>(skipped);
}
BENCHMARK(BM_FrameToAcknowledgedVolume)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace
