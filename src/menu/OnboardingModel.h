// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/Scheduler.h"
#include "core/Signal.h"

#include <functional>
#include <memory>
#include <string_view>

namespace sorrelwick {

/// The welcome window's one piece of state: whether Accessibility is granted, read when the
/// window is built and again every 1.5 s while it is shown. Main thread only.
class OnboardingModel {
public:
    static constexpr double checkInterval = 1.5;

    /// `granted` asks the system; empty means the shared Permissions.
    explicit OnboardingModel(std::function<bool()> granted = {}, Scheduler& scheduler = Scheduler::main());
    ~OnboardingModel();
    OnboardingModel(const OnboardingModel&) = delete;
    OnboardingModel& operator=(const OnboardingModel&) = delete;

    /// Fires after `accessibility` changed.
    Signal<> changed;

    bool accessibility() const { return accessibility_; }

    /// Starts (or restarts) the repeating check; `stop` ends it.
    void start();
    void stop();
    bool isChecking() const { return check_.isValid(); }
    /// One check: stores the permission when it differs.
    void check();

    std::string_view symbol() const { return accessibility_ ? "checkmark.seal.fill" : "hand.raised.fill"; }
    std::string_view title() const { return accessibility_ ? "Input access is on" : "Allow input access"; }
    std::string_view doneTitle() const {
        return accessibility_ ? "Start Using Sorrelwick" : "Continue Without It";
    }

private:
    bool granted() const;

    std::function<bool()> granted_;
    Scheduler& scheduler_;
    bool accessibility_;
    Timer check_;
    std::shared_ptr<int> life_ = std::make_shared<int>(0);
};

} // namespace sorrelwick
