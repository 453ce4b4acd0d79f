#pragma once

#include <functional>

class QWidget;

namespace sorrelwick {

/// Plain stand-ins for the menu, settings and welcome views, so the shell runs end to end before
/// those views are part of the build.
struct PlaceholderViews {
    static QWidget* menu();
    static QWidget* settings();
    static QWidget* welcome(std::function<void()> onDone);
};

} // namespace sorrelwick
