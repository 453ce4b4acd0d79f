// SPDX-License-Identifier: GPL-3.0-or-later
// The first settings window of a process against the next one: built, laid out, shown and drawn,
// offscreen. With --warm the process first warms a settings view up as the program does after start.
// Prints milliseconds; run it as a fresh process each time.
#include "model/Preferences.h"
#include "model/PreferencesEffects.h"
#include "platform/MemoryDefaultsStore.h"
#include "ui/app/WarmUp.h"
#include "ui/overlays/Symbols.h"
#include "ui/settings/SettingsView.h"

#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace sorrelwick;

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const bool warm = argc > 1 && std::strcmp(argv[1], "--warm") == 0;
    QApplication app(argc, argv);
    QElapsedTimer fontClock;
    fontClock.start();
    Symbols::loadFont();
    std::printf("icon font: %.1f ms\n", static_cast<double>(fontClock.nsecsElapsed()) / 1e6);
    MemoryDefaultsStore store;
    NoPreferencesEffects effects;
    Preferences prefs(store, effects);
    Shared<Preferences>::Scope shared(prefs);
    auto ports = [] {
        SettingsPorts p;
        p.trackpadFound = [] { return true; };
        return p;
    };
    if (warm) {
        QElapsedTimer clock;
        clock.start();
        warmUp(new SettingsView(ports(), prefs));
        std::printf("warm-up (when idle after start): %.1f ms\n",
                    static_cast<double>(clock.nsecsElapsed()) / 1e6);
    }
    for (const char* which : {"first window", "next window"}) {
        QElapsedTimer clock;
        clock.start();
        auto* view = new SettingsView(ports(), prefs);
        view->show();
        view->repaint();
        QCoreApplication::processEvents();
        std::printf("%s: %.1f ms\n", which, static_cast<double>(clock.nsecsElapsed()) / 1e6);
        delete view;
    }
    return 0;
}
