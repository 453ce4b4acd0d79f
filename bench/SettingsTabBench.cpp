// SPDX-License-Identifier: GPL-3.0-or-later
// Main-thread cost of switching the settings window's tab: the old pane goes, the new one is
// built, laid out and drawn, offscreen.
#include "OffscreenBenchmarks.h"

#include "model/Preferences.h"
#include "model/PreferencesEffects.h"
#include "platform/MemoryDefaultsStore.h"
#include "settings/SettingsTab.h"
#include "ui/settings/SettingsView.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

using namespace sorrelwick;

namespace {

void BM_SwitchTab(benchmark::State& state) {
    const auto to = static_cast<SettingsTab>(state.range(0));
    MemoryDefaultsStore store;
    NoPreferencesEffects effects;
    Preferences prefs(store, effects);
    Shared<Preferences>::Scope shared(prefs);
    // The orchestrator is the application's; the General tab only asks it whether a trackpad is there.
    SettingsPorts ports;
    ports.trackpadFound = [] { return true; };
    SettingsView view(std::move(ports), prefs, SettingsTab::gestures);
    view.show();
    QCoreApplication::processEvents();
    bool there = false;
    for (auto _ : state) {
        // Back and forth between Gestures and the tab under test; each switch counts.
        there = !there;
        view.setTab(there ? to : SettingsTab::gestures);
        QCoreApplication::processEvents();
        view.repaint();
    }
    view.hide();
}
BENCHMARK(BM_SwitchTab)
    ->ArgName("tab")
    ->Arg(static_cast<int>(SettingsTab::feel))
    ->Arg(static_cast<int>(SettingsTab::eyes))
    ->Arg(static_cast<int>(SettingsTab::general))
    ->Repetitions(9)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return bench::runOffscreenBenchmarks(argc, argv);
}
