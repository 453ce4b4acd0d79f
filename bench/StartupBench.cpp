// SPDX-License-Identifier: GPL-3.0-or-later
// From starting the program to its icon showing in a panel's tray on a private X server, and the
// memory it holds once started. Each run is a fresh process with fresh settings that say the
// welcome was seen, so nothing but the tray item opens.

#include "XServerFixture.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <thread>

using namespace sorrelwick;
using namespace sorrelwick::testing;

namespace {

struct Desktop : XServerTest {
    void TestBody() override {}
    bool up() {
        SetUp();
        return display && startPanel();
    }
    void down() { TearDown(); }
    using XServerTest::ClientWindow;
    using XServerTest::displayName;
    using XServerTest::findClientWindow;
    using XServerTest::home;
};

long residentKiB(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return -1;
}

/// Seconds from starting `program` to its icon docking in the panel, or a negative number when
/// it never docked; the process is left running in `*pid`.
double startToIcon(Desktop& desktop, const char* program, pid_t* pid) {
    const auto config = desktop.home.path() / "xdg", run = desktop.home.path() / "run";
    std::filesystem::create_directories(config / "Sorrelwick");
    std::filesystem::create_directories(run);
    std::filesystem::permissions(run, std::filesystem::perms::owner_all);
    std::ofstream(config / "Sorrelwick" / "settings.json") << "{\"hasOnboarded\": true}\n";
    const auto start = std::chrono::steady_clock::now();
    *pid = startChild({program},
                      {"DISPLAY=" + desktop.displayName, "HOME=" + desktop.home.path().string(),
                       "XDG_RUNTIME_DIR=" + run.string(), "XDG_CONFIG_HOME=" + config.string(),
                       "PATH=/usr/bin:/bin"},
                      "/dev/null");
    const pid_t child = *pid;
    const bool docked = waitUntil(
        [&] {
            return desktop
                .findClientWindow(child,
                                  [](const Desktop::ClientWindow& w, const std::string&) {
                                      return w.y >= 0 && w.y + w.height <= 32 && w.width <= 32;
                                  })
                .has_value();
        },
        20);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    return docked ? took.count() : -1;
}

void BM_StartToTrayIcon(benchmark::State& state) {
    Desktop desktop;
    if (!desktop.up()) {
        state.SkipWithError("Xvfb, openbox and tint2 are needed");
        return;
    }
    double resident = 0;
    for (auto _ : state) {
        pid_t pid = -1;
        const double took = startToIcon(desktop, SORRELWICK_APP, &pid);
        state.SetIterationTime(std::max(took, 0.0));
        // Settled: the first second's start-up work is done.
        std::this_thread::sleep_for(std::chrono::seconds(1));
        resident = std::max(resident, static_cast<double>(residentKiB(pid)) / 1024.0);
        stopChild(pid);
        if (took < 0) {
            state.SkipWithError("the icon never docked");
            break;
        }
    }
    state.counters["resident_MiB"] = resident;
    desktop.down();
}
BENCHMARK(BM_StartToTrayIcon)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// The program and a bare Qt tray program, started in alternating pairs on one desktop, so that a
// busy machine slows both alike; the counter is the program's time over the bare one's.
void BM_StartToTrayIconOverBareTray(benchmark::State& state) {
    Desktop desktop;
    if (!desktop.up()) {
        state.SkipWithError("Xvfb, openbox and tint2 are needed");
        return;
    }
    double ours = 0, bare = 0;
    for (auto _ : state) {
        pid_t pid = -1;
        const double a = startToIcon(desktop, SORRELWICK_APP, &pid);
        stopChild(pid);
        const double b = startToIcon(desktop, BARE_TRAY, &pid);
        stopChild(pid);
        if (a < 0 || b < 0) {
            state.SkipWithError("an icon never docked");
            break;
        }
        ours += a;
        bare += b;
        state.SetIterationTime(a);
    }
    state.counters["bare_ms"] =
        bare * 1000 / static_cast<double>(std::max<std::int64_t>(1, state.iterations()));
    state.counters["ratio"] = bare > 0 ? ours / bare : 0;
    desktop.down();
}
BENCHMARK(BM_StartToTrayIconOverBareTray)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(8);

} // namespace

BENCHMARK_MAIN();
