// SPDX-License-Identifier: GPL-3.0-or-later
// What asking GNOME's idle monitor costs when the session bus has none (every eye-break tick on a
// desktop without it asks), on a private dbus-daemon the benchmark starts.
#include "platform/PrivateBus.h"
#include "platform/linux/bus/MutterIdleTime.h"

#include <benchmark/benchmark.h>

#include <chrono>

using namespace sorrelwick;
using sorrelwick::testing::PrivateBus;
using sorrelwick::testing::TempDir;

namespace {

void absentIdleMonitor(benchmark::State& state) {
    TempDir folder;
    PrivateBus bus(folder);
    if (!PrivateBus::installed() || !bus.start()) return state.SkipWithError("no private dbus-daemon");
    MutterIdleTime idle(bus.address(), std::chrono::seconds(60));
    for (auto _ : state)
        benchmark::DoNotOptimize(idle.secondsSinceLastInput());
}
BENCHMARK(absentIdleMonitor)->Unit(benchmark::kMicrosecond);

} // namespace
