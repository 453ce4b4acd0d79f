// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/app/MenuBarLabel.h"

#include "ui/app/AppearancePalette.h"
#include "ui/app/MenuBarIcon.h"
#include "ui/app/MenuWindow.h"
#include "ui/overlays/OverlayStack.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QSocketNotifier>
#include <QSystemTrayIcon>
#include <QWindow>

#include <algorithm>

namespace sorrelwick {

namespace {
constexpr int gap = 4;
}

MenuBarLabel::MenuBarLabel(MenuFactory menu) : menu_(std::move(menu)) {}

MenuBarLabel::~MenuBarLabel() {
    delete window_.data();
}

bool MenuBarLabel::install() {
    // Made even without a tray on X11: a panel started after us (both at login) still docks it.
    if (!QSystemTrayIcon::isSystemTrayAvailable() && QGuiApplication::platformName() != QLatin1String("xcb"))
        return false;
    color_ = MenuBarIcon::tint({}, QGuiApplication::palette());
    tray_ = std::make_unique<QSystemTrayIcon>(MenuBarIcon::icon(color_));
    tray_->setToolTip(QStringLiteral("Sorrelwick"));
    connect(tray_.get(), &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) { activated(reason); });
    tray_->show();

    // The tray embeds the icon a moment after it shows, lays it out and paints behind it: the
    // icon is tinted a few times after each such change the tray's windows report, and not
    // otherwise.
    if (colors_) {
        readings_ = std::make_unique<TrayReadings>(*scheduler_, [this] { readTray(); });
        if (colors_->changeDescriptor() >= 0) {
            changes_ = std::make_unique<QSocketNotifier>(colors_->changeDescriptor(), QSocketNotifier::Read);
            connect(changes_.get(), &QSocketNotifier::activated, this, [this] {
                if (colors_->takeChanges()) readings_->changed();
            });
        }
        followIcon();
        colors_->takeChanges();
        readings_->changed();
    }
    appearance_ = AppearancePalette::applied().connectScoped([this] { retint(); });
    return inTray();
}

void MenuBarLabel::followIcon() {
    // Qt's XEmbed tray icon is a window of its own, named so for its platform plugin; a host
    // that shows the icon itself (StatusNotifier) has none.
    std::uint64_t id = 0;
    for (QWindow* w : QGuiApplication::allWindows())
        if (w->objectName() == QLatin1String("QSystemTrayIconSysWindow") && w->handle()) {
            id = static_cast<std::uint64_t>(w->winId());
            break;
        }
    if (id == followed_) return;
    followed_ = id;
    colors_->follow(id);
}

void MenuBarLabel::readTray() {
    followIcon();
    retint();
    // Events that came in during the reads wait in the connection's queue, which its descriptor
    // no longer shows.
    if (colors_->takeChanges()) readings_->changed();
}

void MenuBarLabel::retint() {
    if (!tray_) return;
    TrayColorHint hint;
    const QRect item = tray_->geometry();
    if (colors_ && item.isValid() && item.width() > 0) {
        // The tray reports the icon in device-independent pixels; the X server counts real ones.
        const qreal scale =
            QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->devicePixelRatio() : 1;
        hint = colors_->around(qRound(item.x() * scale), qRound(item.y() * scale),
                               qRound(item.width() * scale), qRound(item.height() * scale));
    }
    const QColor color = MenuBarIcon::tint(hint, QGuiApplication::palette());
    if (color == color_) return;
    color_ = color;
    tray_->setIcon(MenuBarIcon::icon(color_));
}

void MenuBarLabel::activated(QSystemTrayIcon::ActivationReason reason) {
    const bool open = window_ && window_->isVisible();
    switch (reason) {
    case QSystemTrayIcon::Trigger:
        if (open)
            hideMenu();
        else
            showMenu();
        break;
    // Desktop users look for the menu on either button; the second click of a double click
    // keeps the window the first one opened.
    case QSystemTrayIcon::Context:
    case QSystemTrayIcon::DoubleClick:
        if (!open) showMenu();
        break;
    default:
        break;
    }
}

bool MenuBarLabel::inTray() const {
    return tray_ && QSystemTrayIcon::isSystemTrayAvailable();
}

void MenuBarLabel::showMenu() {
    open(inTray());
}

void MenuBarLabel::showMenuWindow() {
    open(false);
}

void MenuBarLabel::hideMenu() {
    if (window_) window_->close();
}

void MenuBarLabel::open(bool popup) {
    delete window_.data();
    auto* window = new MenuWindow(menu_(), popup);
    // Asked each time it opens (the window is made anew each time), so it follows a compositor
    // that started or stopped meanwhile.
    window->setEdge(popup && !overlay::compositorRunning());
    window->adjustSize();
    window_ = window;

    // An item the tray cannot place (some hosts report nothing) hangs the window from the pointer.
    anchor_ = tray_ ? tray_->geometry() : QRect();
    if (popup && !anchor_.isValid()) anchor_ = QRect(QCursor::pos(), QSize(1, 1));
    if (!popup) anchor_ = QRect();
    centred_ = false;
    // The view settles its size only once shown (warnings, the other page): every later size is
    // placed again, so the window never runs off the screen or over the panel.
    window->installEventFilter(this);
    place();
    window->show();
    window->raise();
    window->activateWindow();
}

bool MenuBarLabel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window_.data() && event->type() == QEvent::Resize) place();
    return QObject::eventFilter(watched, event);
}

void MenuBarLabel::place() {
    QWidget* window = window_.data();
    if (!window) return;
    QScreen* screen = anchor_.isValid() ? QGuiApplication::screenAt(anchor_.center()) : nullptr;
    if (!screen) screen = window->screen();
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect available = screen->availableGeometry();
    if (anchor_.isValid()) {
        window->move(placement(anchor_, window->size(), available));
        return;
    }
    // An ordinary window: centred when it opens, then only kept inside the screen, frame and all.
    QRect frame = window->frameGeometry();
    if (!centred_) {
        frame.moveCenter(available.center());
        centred_ = true;
    }
    frame.moveLeft(std::clamp(frame.left(), available.left(),
                              std::max(available.left(), available.right() + 1 - frame.width())));
    frame.moveTop(std::clamp(frame.top(), available.top(),
                             std::max(available.top(), available.bottom() + 1 - frame.height())));
    window->move(frame.topLeft());
}

QPoint MenuBarLabel::placement(const QRect& item, const QSize& menu, const QRect& available) {
    // The panel holding the item may be missing from the work area the desktop reports: the
    // item's edge bounds the window as well, so it never covers the panel or the icon.
    QRect room = available;
    const int mid = (available.top() + available.bottom()) / 2;
    if (item.center().y() < mid)
        room.setTop(std::max(room.top(), item.bottom() + 1 + gap));
    else
        room.setBottom(std::min(room.bottom(), item.top() - 1 - gap));
    const bool topPanel = item.center().y() < mid;
    int x = item.left() + item.width() / 2 - menu.width() / 2;
    int y = topPanel ? room.top() : room.bottom() + 1 - menu.height();
    x = std::clamp(x, room.left(), std::max(room.left(), room.right() + 1 - menu.width()));
    // Taller than the room: the anchored edge gives way so the window stays on the screen.
    y = std::clamp(y, available.top(), std::max(available.top(), available.bottom() + 1 - menu.height()));
    return {x, y};
}

} // namespace sorrelwick
