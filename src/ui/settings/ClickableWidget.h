// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QEnterEvent>
#include <QMouseEvent>
#include <QWidget>

#include <functional>
#include <utility>

class QKeyEvent;

namespace sorrelwick {

/// A hand-drawn widget that is one button: it knows when the pointer is over it, and a left press
/// and release both on it call `tap`. It takes focus from Tab and a click, Space or Return taps
/// it, and assistive tools see a button named by its accessible name.
class ClickableWidget : public QWidget {
public:
    bool hover() const { return hover_; }
    /// What a click does, for the keyboard and for assistive tools.
    void press() {
        if (tap_) tap_();
    }
    /// Whether the button stands for the current choice (assistive tools read it as checked).
    virtual bool isCurrent() const { return false; }

protected:
    explicit ClickableWidget(std::function<void()> tap, QWidget* parent = nullptr);

    /// Whether `point`, in this widget's coordinates, is on the button: the whole widget unless a
    /// subclass draws a smaller shape.
    virtual bool hits(QPointF point) const { return rect().contains(point.toPoint()); }

    void enterEvent(QEnterEvent*) override {
        hover_ = true;
        update();
    }
    void leaveEvent(QEvent*) override {
        hover_ = false;
        update();
    }
    void mousePressEvent(QMouseEvent* event) override {
        pressed_ = event->button() == Qt::LeftButton && hits(event->position());
        event->accept();
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        const bool click = pressed_ && event->button() == Qt::LeftButton && hits(event->position());
        pressed_ = false;
        event->accept();
        if (click) press();
    }
    /// Space and Return tap; other keys (the arrows among them) go on to the parent.
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent*) override { update(); }
    void focusOutEvent(QFocusEvent*) override { update(); }

private:
    std::function<void()> tap_;
    bool hover_ = false;
    bool pressed_ = false;
};

} // namespace sorrelwick
