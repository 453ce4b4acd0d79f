// SPDX-License-Identifier: GPL-3.0-or-later
// Main-thread cost of one HUD request during a slide: the controller's show and the panel's
// redraw, offscreen.
#include "OffscreenBenchmarks.h"

#include "overlays/HUDController.h"
#include "platform/qt/QtScheduler.h"
#include "platform/qt/QtScreens.h"
#include "ui/overlays/HUDPanel.h"

#include <QCoreApplication>
#include <QWidget>

#include <benchmark/benchmark.h>

using namespace sorrelwick;

namespace {

void BM_HUDShowDuringSlide(benchmark::State& state) {
    const EdgeControl control(static_cast<EdgeControl::Value>(state.range(0)));
    const bool paint = state.range(1) != 0;
    QtScheduler scheduler;
    QtScreens screens;
    HUDPanel panel;
    HUDController hud(panel, screens, scheduler);
    panel.attach(hud.model());
    hud.show(HUDKind::level(control, 0.5f, false, false, true));
    QCoreApplication::processEvents();
    int step = 0;
    for (auto _ : state) {
        // A slide moves the level by one 1/16 step per request, up and down.
        const float level = static_cast<float>((step++ % 16) + 1) / 16.0f;
        hud.show(HUDKind::level(control, level, false, false, true));
        QCoreApplication::processEvents();   // the view's coalesced refresh
        if (paint) panel.window().repaint(); // and the panel's drawing, now
    }
    panel.window().hide();
}
BENCHMARK(BM_HUDShowDuringSlide)
    ->ArgNames({"control", "paint"})
    ->Args({EdgeControl::volume, 1})
    ->Args({EdgeControl::keyboard, 1})
    ->Args({EdgeControl::volume, 0})
    ->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    return bench::runOffscreenBenchmarks(argc, argv);
}
