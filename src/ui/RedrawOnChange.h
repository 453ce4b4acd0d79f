#pragma once

#include "core/Signal.h"

#include <QMetaObject>
#include <QObject>

#include <functional>
#include <utility>

namespace sorrelwick {

/// Runs a view's redraw once per burst of changes of a domain object. The domain announces a change
/// before it stores it, so the redraw waits for the next turn of the event loop and reads the
/// stored values. Disconnects when destroyed; declare it after what the redraw reads.
class RedrawOnChange {
public:
    RedrawOnChange(QObject* view, Signal<>& willChange, std::function<void()> redraw)
        : signal_(willChange), redraw_(std::move(redraw)) {
        connection_ = signal_.connect([this, view] {
            if (queued_) return;
            queued_ = true;
            QMetaObject::invokeMethod(
                view,
                [this] {
                    queued_ = false;
                    redraw_();
                },
                Qt::QueuedConnection);
        });
    }
    ~RedrawOnChange() { signal_.disconnect(connection_); }
    RedrawOnChange(const RedrawOnChange&) = delete;
    RedrawOnChange& operator=(const RedrawOnChange&) = delete;

private:
    Signal<>& signal_;
    std::function<void()> redraw_;
    Signal<>::Connection connection_ = 0;
    bool queued_ = false;
};

} // namespace sorrelwick
