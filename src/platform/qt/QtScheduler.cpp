// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/qt/QtScheduler.h"

#include <QMetaObject>
#include <QObject>
#include <QSocketNotifier>
#include <QTimer>

#include <chrono>
#include <cmath>
#include <ctime>

#include <sys/eventfd.h>
#include <unistd.h>

namespace sorrelwick {

namespace {

/// Whole milliseconds, rounded up so that delayed work never runs early.
std::chrono::milliseconds toMilliseconds(double seconds) {
    // Zero, negative values and NaN all fail `seconds > 0` and give 0 ms.
    if (!(seconds > 0)) return std::chrono::milliseconds(0);
    // 24 days is 2,073,600,000 ms, below the int limit of 2,147,483,647.
    constexpr double longest = 24.0 * 24 * 3600; // QTimer holds an int of milliseconds
    // Rounding up: 0.0015 s is 1.5 ms and becomes 2 ms.
    return std::chrono::milliseconds(static_cast<long long>(std::ceil(std::min(seconds, longest) * 1000)));
}

class EventFdWakeup final : public Scheduler::Wakeup {
public:
    EventFdWakeup(QObject* context, Scheduler::Task task)
        : context_(context), task_(std::move(task)), fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
        // Without an eventfd there is no notifier; signal then falls back to a queued call.
        if (fd_ < 0) return;
        notifier_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
        // The notifier stays parentless, owned by notifier_ alone.
        notifier_->setParent(nullptr);
        // With the context as receiver, run executes on the context's thread, and the connection
        // ends when either object goes.
        QObject::connect(notifier_.get(), &QSocketNotifier::activated, context, [this] { run(); });
    }
    ~EventFdWakeup() override {
        // The notifier goes before the descriptor is closed, so it never watches a closed
        // descriptor.
        notifier_.reset();
        if (fd_ >= 0) ::close(fd_);
    }

    void signal() override {
        // Signals coalesce: while one run is pending, further signals do nothing, so many signals
        // before the loop reacts give one task run.
        if (pending_.exchange(true)) return;
        const std::uint64_t one = 1;
        // A successful write makes the descriptor readable and the notifier calls run.
        if (fd_ >= 0 && ::write(fd_, &one, sizeof one) == static_cast<ssize_t>(sizeof one)) return;
        // No descriptor: a queued call does the same, at the cost of an allocation.
        QMetaObject::invokeMethod(
            context_,
            [this] {
                pending_.store(false);
                task_();
            },
            Qt::QueuedConnection);
    }

private:
    // Reached only from the notifier, so fd_ is open here.
    void run() {
        std::uint64_t count = 0;
        // Reading resets the eventfd counter to 0, which stops the notifier reporting it readable.
        [[maybe_unused]] const auto read = ::read(fd_, &count, sizeof count);
        // pending_ clears before the task runs, so a signal raised during the task schedules
        // another run.
        pending_.store(false);
        task_();
    }

    QObject* context_;
    Scheduler::Task task_;
    int fd_;
    std::atomic<bool> pending_{false};
    std::unique_ptr<QSocketNotifier> notifier_;
};

} // namespace

std::unique_ptr<Scheduler::Wakeup> QtScheduler::makeWakeup(Task task) {
    return std::make_unique<EventFdWakeup>(context_.get(), std::move(task));
}

QtScheduler::QtScheduler() : context_(std::make_unique<QObject>()) {}

QtScheduler::~QtScheduler() = default;

void QtScheduler::async(Task task) {
    // Queued on the context's thread; a call still queued when the context is destroyed never
    // runs.
    QMetaObject::invokeMethod(
        context_.get(), [task = std::move(task)] { task(); }, Qt::QueuedConnection);
}

WorkItem QtScheduler::after(double seconds, Task task) {
    // The flag is shared with the returned WorkItem: the timer always fires, and the task runs
    // only while the flag is still false.
    auto cancelled = std::make_shared<std::atomic<bool>>(false);
    QTimer::singleShot(toMilliseconds(seconds), Qt::PreciseTimer, context_.get(),
                       [cancelled, task = std::move(task)] {
                           if (!cancelled->load()) task();
                       });
    return WorkItem(cancelled);
}

Timer QtScheduler::every(double seconds, Task task) {
    auto invalid = std::make_shared<std::atomic<bool>>(false);
    // Parented to the context, so the timer is destroyed with the scheduler.
    auto* timer = new QTimer(context_.get());
    timer->setTimerType(Qt::PreciseTimer);
    // At least 1 ms, so a zero or negative interval does not make the timer fire on every pass of
    // the loop.
    timer->setInterval(std::max(toMilliseconds(seconds), std::chrono::milliseconds(1)));
    // With the timer as receiver, the lambda goes when the timer is deleted.
    QObject::connect(timer, &QTimer::timeout, timer, [timer, invalid, task = std::move(task)] {
        // An invalidated timer goes at its next firing; the handle only holds the mark.
        if (invalid->load()) {
            timer->stop();
            timer->deleteLater();
            return;
        }
        task();
    });
    timer->start();
    return Timer(invalid);
}

double QtScheduler::uptime() const {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    // tv_sec 5 with tv_nsec 250,000,000 reads 5.25 seconds.
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

} // namespace sorrelwick
