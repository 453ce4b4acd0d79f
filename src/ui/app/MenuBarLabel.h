// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/Scheduler.h"
#include "core/Signal.h"
#include "menu/TrayReadings.h"
#include "platform/TrayColors.h"

#include <QColor>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QSocketNotifier>
#include <QSystemTrayIcon>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>

namespace sorrelwick {

/// The tray item: the drawn icon; a click shows the menu view as a small frameless window hanging
/// from the item. Without a tray the menu view opens as an ordinary window instead.
class MenuBarLabel final : public QObject {
public:
    using MenuFactory = std::function<QWidget*()>;

    explicit MenuBarLabel(MenuFactory menu);
    ~MenuBarLabel() override;

    /// Shows the tray item; false when the desktop has no tray now (it docks if one comes later).
    bool install();
    /// Where the icon learns the tray's colours (not owned; none: the application palette's guess),
    /// and the queue its reads of them wait on. Set before `install`.
    void setTrayColors(TrayColors* colors, Scheduler& scheduler = Scheduler::main()) {
        colors_ = colors;
        scheduler_ = &scheduler;
    }
    /// Draws the icon again in the colour that stands out from the tray as it is now.
    void retint();
    /// The colour the icon is drawn in.
    QColor iconColor() const { return color_; }
    /// Reads of the tray's colours are still to come after its latest change.
    bool readingTray() const { return readings_ && readings_->pending(); }
    /// Installed and a tray is there.
    bool inTray() const;
    QSystemTrayIcon* trayIcon() const { return tray_.get(); }

    /// The menu window hanging from the tray item (a fresh view each time it opens).
    void showMenu();
    /// The menu view in an ordinary window, for desktops without a tray.
    void showMenuWindow();
    void hideMenu();
    /// What a click on the item does: the left button opens or closes the menu window, the right
    /// one (and a double click) opens it.
    void activated(QSystemTrayIcon::ActivationReason reason);
    QWidget* menuWindow() const { return window_; }

    /// Where a `menu`-sized window hangs from an item at `item`: its top edge just below the item
    /// on a top panel, its bottom edge just above it on a bottom one, centred on it, kept inside
    /// `available`.
    static QPoint placement(const QRect& item, const QSize& menu, const QRect& available);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void open(bool popup);
    /// Puts the window where it belongs for its present size.
    void place();

    MenuFactory menu_;
    std::unique_ptr<QSystemTrayIcon> tray_;
    QPointer<QWidget> window_;
    QRect anchor_;
    bool centred_ = false;

    /// Tints the icon for the tray as it is now, after following the icon's present window.
    void readTray();
    /// Has the tray's colours follow the window Qt docks the icon with (a new one for a new tray).
    void followIcon();
    TrayColors* colors_ = nullptr;
    Scheduler* scheduler_ = nullptr;
    QColor color_;
    std::unique_ptr<TrayReadings> readings_;
    std::uint64_t followed_ = 0;
    std::unique_ptr<QSocketNotifier> changes_;
    Signal<>::Scoped appearance_;
};

} // namespace sorrelwick
