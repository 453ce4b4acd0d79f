// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/settings/WheelGuard.h"

#include <QEvent>
#include <QWidget>

namespace sorrelwick {

namespace {

class WheelGuard final : public QObject {
public:
    explicit WheelGuard(QWidget& control) : QObject(&control), control_(control) {
        control.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::Wheel || control_.hasFocus()) return false;
        // Taken from the control but left unaccepted: the application offers it to the parents,
        // the scrolled pane among them.
        event->ignore();
        return true;
    }

private:
    QWidget& control_;
};

} // namespace

void guardWheel(QWidget& control) {
    // A control that took focus from the wheel itself would change at the next notch.
    control.setFocusPolicy(Qt::StrongFocus);
    for (QObject* child : control.children())
        if (dynamic_cast<WheelGuard*>(child)) return;
    new WheelGuard(control);
}

} // namespace sorrelwick
