#include "ui/app/MenuBarLabel.h"

#include "ui/app/MenuBarIcon.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QVBoxLayout>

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
    tray_ = std::make_unique<QSystemTrayIcon>(MenuBarIcon::icon(MenuBarIcon::panelLooksDark()));
    tray_->setToolTip(QStringLiteral("Sorrelwick"));
    connect(tray_.get(), &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) { activated(reason); });
    tray_->show();
    return inTray();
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
    auto* window = new QWidget(nullptr, popup ? Qt::Popup | Qt::FramelessWindowHint : Qt::Window);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(QStringLiteral("Sorrelwick"));
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(menu_());
    layout->setSizeConstraint(QLayout::SetFixedSize);
    window->adjustSize();
    window_ = window;

    // An item the tray cannot place (some hosts report nothing) hangs the window from the pointer.
    QRect item = tray_ ? tray_->geometry() : QRect();
    if (popup && !item.isValid()) item = QRect(QCursor::pos(), QSize(1, 1));
    QScreen* screen = item.isValid() ? QGuiApplication::screenAt(item.center()) : nullptr;
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (screen) {
        const QRect available = screen->availableGeometry();
        if (item.isValid()) {
            window->move(placement(item, window->size(), available));
        } else {
            QRect frame = window->frameGeometry();
            frame.moveCenter(available.center());
            window->move(frame.topLeft());
        }
    }
    window->show();
    window->raise();
    window->activateWindow();
}

QPoint MenuBarLabel::placement(const QRect& item, const QSize& menu, const QRect& available) {
    const bool topPanel = item.center().y() < available.center().y();
    int x = item.left() + item.width() / 2 - menu.width() / 2;
    int y = topPanel ? item.bottom() + 1 + gap : item.top() - gap - menu.height();
    x = std::clamp(x, available.left(), std::max(available.left(), available.right() + 1 - menu.width()));
    y = std::clamp(y, available.top(), std::max(available.top(), available.bottom() + 1 - menu.height()));
    return {x, y};
}

} // namespace sorrelwick
