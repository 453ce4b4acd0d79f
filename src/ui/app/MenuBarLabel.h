#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QSystemTrayIcon>
#include <QWidget>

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

    /// Where a `menu`-sized window hangs from an item at `item`: below it on a top panel, above it
    /// on a bottom one, centred on it, kept inside `available`.
    static QPoint placement(const QRect& item, const QSize& menu, const QRect& available);

private:
    void open(bool popup);

    MenuFactory menu_;
    std::unique_ptr<QSystemTrayIcon> tray_;
    QPointer<QWidget> window_;
};

} // namespace sorrelwick
