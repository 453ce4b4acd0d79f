// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/qt/QtScreens.h"

#include "platform/qt/ScreenSpace.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

namespace sorrelwick {

namespace {

// Full and available geometry go through the same space.
ScreenInfo infoOf(const QScreen& screen, const ScreenSpace& space) {
    return {space.toDomain(screen.geometry()), space.toDomain(screen.availableGeometry())};
}

} // namespace

std::vector<ScreenInfo> QtScreens::screens() {
    // One space per call, so every screen is placed against the same primary origin.
    const ScreenSpace space = ScreenSpace::current();
    const QScreen* primary = QGuiApplication::primaryScreen();
    std::vector<ScreenInfo> out;
    // The primary comes first and is skipped in the loop; without a primary the list holds the
    // screens in Qt's order.
    if (primary) out.push_back(infoOf(*primary, space));
    for (const QScreen* screen : QGuiApplication::screens())
        if (screen != primary) out.push_back(infoOf(*screen, space));
    return out;
}

std::optional<ScreenInfo> QtScreens::mainScreen() {
    const QWindow* focused = QGuiApplication::focusWindow();
    // A focused window without a screen falls back to the primary.
    const QScreen* screen =
        focused && focused->screen() ? focused->screen() : QGuiApplication::primaryScreen();
    // With neither a focused screen nor a primary screen there is no answer.
    if (!screen) return std::nullopt;
    return infoOf(*screen, ScreenSpace::current());
}

Point QtScreens::mouseLocation() {
    // QCursor::pos is in Qt's virtual-desktop coordinates, so it goes through the same shift and
    // flip as screen rectangles.
    return ScreenSpace::current().pointerToDomain(QCursor::pos());
}

} // namespace sorrelwick
