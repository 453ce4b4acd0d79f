#pragma once

#include <functional>

class QWidget;

namespace sorrelwick {

/// The views the shell hosts: the menu window's and the welcome window's, and a plain stand-in for
/// the settings window until that view is part of the build.
struct AppViews {
    static QWidget* menu();
    static QWidget* settings();
    static QWidget* welcome(std::function<void()> onDone);
};

} // namespace sorrelwick
