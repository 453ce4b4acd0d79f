// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The main of a widget benchmark: an offscreen application with the symbol font, then the
// benchmarks named on the command line.
#include "ui/overlays/Symbols.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace sorrelwick::bench {

inline int runOffscreenBenchmarks(int& argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    Symbols::loadFont();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace sorrelwick::bench
