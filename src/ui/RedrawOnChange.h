// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/Signal.h"

#include <QMetaObject>
#include <QObject>

#include <functional>
#include <utility>

namespace sorrelwick {

/// Runs a view's redraw once per burst of changes of a domain object. The domain announces a change
/// before it stores it, so the redraw waits for the next turn of the event loop and reads the
/// stored values. Disconnects when destroyed, also when the domain object has gone first (a view
/// may outlive what it shows while its window is torn down).
class RedrawOnChange {
public:
    RedrawOnChange(QObject* view, Signal<>& willChange, std::function<void()> redraw)
        : redraw_(std::move(redraw)) {
        connection_ = willChange.connectScoped([this, view] {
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
    RedrawOnChange(const RedrawOnChange&) = delete;
    RedrawOnChange& operator=(const RedrawOnChange&) = delete;

private:
    std::function<void()> redraw_;
    bool queued_ = false;
    Signal<>::Scoped connection_;
};

} // namespace sorrelwick
