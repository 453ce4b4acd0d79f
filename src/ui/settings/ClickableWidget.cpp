// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/settings/ClickableWidget.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeyEvent>

namespace sorrelwick {

namespace {

/// What a screen reader sees: a button with the widget's accessible name, checked while it is
/// the current choice, that can be pressed.
class ClickableAccessible final : public QAccessibleWidget {
public:
    // Registered as a button role, so assistive tools announce it as a button and not as a plain
    // widget.
    explicit ClickableAccessible(ClickableWidget* w) : QAccessibleWidget(w, QAccessible::Button) {}

    // Keeps the widget's ordinary state (focus, enabled and the rest) and adds a toggle's
    // checkable and checked flags, so a subclass that overrides isCurrent is read as checked while
    // it is the current choice.
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.checkable = true;
        s.checked = clickable().isCurrent();
        return s;
    }
    // Adds the press action to whatever the base already lists, so a tool can find it by name.
    QStringList actionNames() const override { return QAccessibleWidget::actionNames() << pressAction(); }
    // The press action goes through press(), the same path as a mouse click or Space, so tap_ runs
    // the same way from every input; any other action name is left to the base.
    void doAction(const QString& name) override {
        if (name == pressAction())
            clickable().press();
        else
            QAccessibleWidget::doAction(name);
    }

private:
    // The cast holds because accessibleFor builds this interface only for objects that are
    // ClickableWidget.
    ClickableWidget& clickable() const { return *static_cast<ClickableWidget*>(widget()); }
};

// Returning null for any other object leaves it to Qt's other factories and its default
// interfaces.
QAccessibleInterface* accessibleFor(const QString&, QObject* object) {
    if (auto* w = dynamic_cast<ClickableWidget*>(object)) return new ClickableAccessible(w);
    return nullptr;
}

} // namespace

ClickableWidget::ClickableWidget(std::function<void()> tap, QWidget* parent)
    : QWidget(parent), tap_(std::move(tap)) {
    // A function-local static runs its initializer once, on the first construction, so the factory
    // is installed exactly once however many widgets are made; the comma operator only gives the
    // static a bool to hold.
    static const bool factoryInstalled = (QAccessible::installFactory(accessibleFor), true);
    (void)factoryInstalled;
    // StrongFocus takes focus from both Tab and a click.
    setFocusPolicy(Qt::StrongFocus);
}

void ClickableWidget::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Select:
        // The key is accepted even on auto-repeat, so it does not travel to the parent, but
        // holding Space down taps only once.
        event->accept();
        if (!event->isAutoRepeat()) press();
        return;
    default:
        // QWidget's default ignores the event, which lets it propagate to the parent.
        QWidget::keyPressEvent(event);
    }
}

} // namespace sorrelwick
