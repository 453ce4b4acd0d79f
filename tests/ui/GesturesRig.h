// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "CountingStore.h"
#include "Snapshot.h"
#include "model/Preferences.h"
#include "model/PreferencesEffects.h"
#include "platform/MemoryDefaultsStore.h"
#include "settings/Binding.h"
#include "settings/PadZone.h"

#include <QCoreApplication>
#include <QDir>
#include <QEnterEvent>
#include <QImage>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>

namespace sorrelwick::testing {

/// Settings of their own over a counting store, and the selection a settings view would own.
struct SettingsRig {
    CountingStore store;
    NoPreferencesEffects effects;
    Preferences prefs{store, effects};
    PadZone selection = PadZone::right();

    Binding<PadZone> selectionBinding() {
        return {[this] { return selection; }, [this](PadZone zone) { selection = zone; }};
    }
    /// Changes the map as an edit in the window would, then lets the views redraw.
    void editMap(const std::function<void(GestureMap&)>& edit) {
        GestureMap map = prefs.map();
        edit(map);
        prefs.setMap(map);
        settle();
    }
    static void settle() {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
};

/// The descendant of that name and type. (findChild matches a class without its own meta-object
/// by its nearest Qt base, so it would take any widget of that name.)
template <class T>
T* findNamed(const QWidget& parent, const char* name) {
    for (QWidget* w : parent.findChildren<QWidget*>(QString::fromLatin1(name)))
        if (auto* t = dynamic_cast<T*>(w)) return t;
    return nullptr;
}

inline void hover(QWidget& w, bool inside) {
    if (inside) {
        const QPointF middle = QRectF(w.rect()).center();
        QEnterEvent enter(middle, w.mapTo(w.window(), middle), w.mapToGlobal(middle));
        QCoreApplication::sendEvent(&w, &enter);
    } else {
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(&w, &leave);
    }
}

} // namespace sorrelwick::testing
