// SPDX-License-Identifier: GPL-3.0-or-later
#include "overlays/EyeBreak.h"

#include "model/Preferences.h"
#include "overlays/BreakWindowSurface.h"
#include "platform/IdleTime.h"
#include "platform/Screens.h"

#include <algorithm>
#include <cstdio>

namespace sorrelwick {

namespace {

class NoIdleTime final : public IdleTime {
public:
    // No reading, so idle time is taken as 0 and work time keeps counting.
    std::optional<double> secondsSinceLastInput() override { return std::nullopt; }
};

} // namespace

template <>
IdleTime& Shared<IdleTime>::fallback() {
    static NoIdleTime none;
    return none;
}

double EyeBreak::idleSeconds() {
    return Shared<IdleTime>::get().secondsSinceLastInput().value_or(0);
}

EyeBreak::EyeBreak(Ports ports) : p_(ports) {}

// Invalidating the timers stops ticks and the countdown. Windows already fading out are owned by
// hideWindows' scheduled closure, not windows_.
EyeBreak::~EyeBreak() {
    timer_.invalidate();
    breakTimer_.invalidate();
    for (auto& window : windows_)
        window->orderOut();
}

double EyeBreak::interval() const {
    // Minutes to seconds: 20 gives 1200.
    return static_cast<double>(p_.prefs.eyeBreakMinutes()) * 60;
}

double EyeBreak::secondsUntilNext() const {
    return std::max(0.0, interval() - worked_);
}

void EyeBreak::setWorked(double value) {
    // Emitted before the change, so observers run while the old value is still in place.
    willChange.emit();
    worked_ = value;
}

void EyeBreak::setRemaining(std::optional<std::int64_t> value) {
    willChange.emit();
    remaining_ = value;
}

void EyeBreak::start() {
    started_ = true;
    timer_.invalidate();
    // Reset to an invalid timer so that followSetting sees no timer and builds a fresh one when
    // eye breaks are on.
    timer_ = Timer();
    followSetting();
}

void EyeBreak::restart() {
    setWorked(0);
    followSetting();
}

// The tick would do nothing while eye breaks are off, so it does not run then: an idle program
// must not wake up once a second for nothing.
void EyeBreak::followSetting() {
    if (!started_) return;
    const bool wanted = p_.prefs.eyeBreaks();
    // Nothing to do when the timer's state already matches the setting.
    if (wanted == timer_.isValid()) return;
    if (!wanted) {
        timer_.invalidate();
        timer_ = Timer();
        return;
    }
    std::weak_ptr<int> alive = life_;
    timer_ = p_.scheduler.every(tickInterval, [this, alive] {
        if (alive.lock()) tick();
    });
}

void EyeBreak::tick() {
    // Does nothing during a break (remaining_ set) or when eye breaks are off.
    if (!p_.prefs.eyeBreaks() || remaining_) return;
    const double idle = p_.idle.secondsSinceLastInput().value_or(0);
    // Idle for at least the break length, but never less than minimumIdleReset, counts as a rest
    // taken, so work time restarts from 0.
    if (idle >= static_cast<double>(std::max(p_.prefs.eyeBreakSeconds(), minimumIdleReset))) {
        setWorked(0);
        return;
    }
    // Work time grows by one per tick. With a 20-minute interval, the break begins on the tick
    // that reaches 1200.
    setWorked(worked_ + 1);
    if (worked_ >= interval()) begin(std::nullopt);
}

void EyeBreak::begin(std::optional<std::int64_t> seconds) {
    // Ignored while a break runs. With no argument, the break length comes from the preference.
    if (remaining_) return;
    setRemaining(seconds.value_or(p_.prefs.eyeBreakSeconds()));

    for (auto& window : windows_)
        window->orderOut();
    windows_.clear();

    const auto main = p_.screens.mainScreen();
    for (const ScreenInfo& screen : p_.screens.screens()) {
        // Only the main screen gets the controls and key focus, and with no main screen none does.
        const bool isMain = main && *main == screen;
        auto window = p_.windows.make(screen.frame, isMain);
        // A screen whose window could not be made is skipped.
        if (!window) continue;
        window->show(isMain);
        window->fadeTo(1, fadeIn);
        windows_.push_back(std::move(window));
    }

    breakTimer_.invalidate();
    std::weak_ptr<int> alive = life_;
    breakTimer_ = p_.scheduler.every(tickInterval, [this, alive] {
        if (alive.lock()) countDown();
    });
}

void EyeBreak::countDown() {
    if (!remaining_) return;
    // Counts down one per tick and ends on the tick that finds 1. A 20-second break ends 20 ticks
    // after it began.
    if (*remaining_ > 1)
        setRemaining(*remaining_ - 1);
    else
        end();
}

void EyeBreak::end() {
    breakTimer_.invalidate();
    breakTimer_ = Timer();
    setWorked(0);
    hideWindows();
}

void EyeBreak::snooze() {
    breakTimer_.invalidate();
    breakTimer_ = Timer();
    // Sets work time so that the next break comes snoozeSeconds later, clamped at 0 when the
    // snooze is longer than the interval.
    setWorked(std::max(0.0, interval() - static_cast<double>(snoozeSeconds)));
    hideWindows();
}

void EyeBreak::hideWindows() {
    // The shared vector keeps the windows alive until the closure below orders them out. windows_
    // is cleared explicitly after the move.
    auto leaving = std::make_shared<std::vector<std::unique_ptr<BreakWindowSurface>>>(std::move(windows_));
    windows_.clear();
    // Clearing remaining_ ends the break state, so tick counts work again.
    setRemaining(std::nullopt);
    for (auto& window : *leaving)
        window->fadeTo(0, fadeOut);
    // The windows outlive their fade even when a new break has begun meanwhile.
    p_.scheduler.after(fadeOut, [leaving] {
        for (auto& window : *leaving)
            window->orderOut();
        leaving->clear();
    });
}

std::string EyeBreak::countdown(std::optional<std::int64_t> remaining) {
    // Under a minute it shows bare seconds, otherwise m:ss. 45 gives "45", 75 gives "1:15", and
    // none gives "0".
    const std::int64_t s = remaining.value_or(0);
    char text[32];
    if (s < 60)
        std::snprintf(text, sizeof text, "%lld", static_cast<long long>(s));
    else
        std::snprintf(text, sizeof text, "%lld:%02lld", static_cast<long long>(s / 60),
                      static_cast<long long>(s % 60));
    return text;
}

} // namespace sorrelwick
