// SPDX-License-Identifier: GPL-3.0-or-later
// Selecting a zone on the Gestures tab, offscreen: the click on a tile, the pane's new inspector and
// the repaint of the whole tab.
#include "OffscreenBenchmarks.h"

#include "model/Preferences.h"
#include "model/PreferencesEffects.h"
#include "platform/MemoryDefaultsStore.h"
#include "ui/settings/GesturesPane.h"
#include "ui/settings/PadEditor.h"

#include <QCoreApplication>
#include <QTest>

#include <benchmark/benchmark.h>

using namespace sorrelwick;

namespace {

void BM_SelectZone(benchmark::State& state) {
    const bool paint = state.range(0) != 0;
    MemoryDefaultsStore store;
    NoPreferencesEffects effects;
    Preferences prefs(store, effects);
    PadZone selection = PadZone::right();
    GesturesPane pane(prefs, Binding<PadZone>([&] { return selection; }, [&](PadZone z) { selection = z; }));
    pane.resize(780, 560);
    pane.show();
    QCoreApplication::processEvents();
    const auto& places = PadEditor::places();
    std::size_t next = 0;
    for (auto _ : state) {
        ZoneTile* tile = pane.padEditor().tile(places[next++ % places.size()].zone);
        QTest::mouseClick(tile, Qt::LeftButton, {}, tile->rect().center());
        QCoreApplication::processEvents(); // the new inspector's layout
        if (paint) pane.repaint();
    }
    state.counters["zones"] = static_cast<double>(places.size());
}
BENCHMARK(BM_SelectZone)
    ->ArgName("paint")
    ->Arg(1)
    ->Arg(0)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return bench::runOffscreenBenchmarks(argc, argv);
}
