#pragma once

#include <functional>

class QWidget;

namespace sorrelwick {

/// The views the shell hosts: the menu window's, the settings window's and the welcome window's.
struct AppViews {
    static QWidget* menu();
    static QWidget* settings();
    static QWidget* welcome(std::function<void()> onDone);
};

} // namespace sorrelwick
