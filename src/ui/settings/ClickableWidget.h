#pragma once

#include <QEnterEvent>
#include <QMouseEvent>
#include <QWidget>

#include <functional>
#include <utility>

namespace sorrelwick {

/// A hand-drawn widget that is one button: it knows when the pointer is over it, and a left press
/// and release both on it call `tap`.
class ClickableWidget : public QWidget {
public:
    bool hover() const { return hover_; }

protected:
    explicit ClickableWidget(std::function<void()> tap, QWidget* parent = nullptr)
        : QWidget(parent), tap_(std::move(tap)) {}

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
        if (click && tap_) tap_();
    }

private:
    std::function<void()> tap_;
    bool hover_ = false;
    bool pressed_ = false;
};

} // namespace sorrelwick
