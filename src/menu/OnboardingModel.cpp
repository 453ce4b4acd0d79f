// SPDX-License-Identifier: GPL-3.0-or-later
#include "menu/OnboardingModel.h"

#include "actions/Permissions.h"

#include <utility>

namespace sorrelwick {

OnboardingModel::OnboardingModel(std::function<bool()> granted, Scheduler& scheduler)
    : granted_(std::move(granted)), scheduler_(scheduler), accessibility_(this->granted()) {}

OnboardingModel::~OnboardingModel() {
    stop();
}

bool OnboardingModel::granted() const {
    return granted_ ? granted_() : Permissions::shared().accessibilityGranted();
}

void OnboardingModel::start() {
    stop();
    // The timer may outlive this model inside the scheduler: it holds only a weak handle.
    std::weak_ptr<int> alive = life_;
    check_ = scheduler_.every(checkInterval, [this, alive] {
        if (alive.lock()) check();
    });
}

void OnboardingModel::stop() {
    check_.invalidate();
    check_ = Timer();
}

void OnboardingModel::check() {
    const bool now = granted();
    if (now == accessibility_) return;
    accessibility_ = now;
    changed();
}

} // namespace sorrelwick
