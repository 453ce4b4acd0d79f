// SPDX-License-Identifier: GPL-3.0-or-later
// The Accessibility question a stepper slide asks at every step: asked of the system (device
// opens and a sysfs scan on Linux) against the kept answer, which makes no system call.
#include "actions/Permissions.h"
#include "platform/linux/desktop/LinuxAccessibilityTrust.h"
#include "platform/linux/desktop/XdgHelpPageOpener.h"

#include <benchmark/benchmark.h>

using namespace sorrelwick;

namespace {

struct Machine {
    LinuxAccessibilityTrust trust{"/sys", "/dev", {}};
    XdgHelpPageOpener opener;
    Permissions permissions{trust, opener};
};

void BM_AskTheSystem(benchmark::State& state) {
    Machine m;
    for (auto _ : state)
        benchmark::DoNotOptimize(m.permissions.accessibilityGranted());
}
BENCHMARK(BM_AskTheSystem)->Unit(benchmark::kMicrosecond);

void BM_KeptAnswer(benchmark::State& state) {
    Machine m;
    m.permissions.accessibilityGranted();
    for (auto _ : state)
        benchmark::DoNotOptimize(m.permissions.keptAccessibility());
}
BENCHMARK(BM_KeptAnswer);

} // namespace
