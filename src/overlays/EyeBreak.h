// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/Scheduler.h"
#include "core/Shared.h"
#include "core/Signal.h"
#include "engine/BreakFeedback.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sorrelwick {

class BreakWindowFactory;
class BreakWindowSurface;
class IdleTime;
class Preferences;
class Screens;

/// Eye-care breaks: counts screen time once a second and, after the configured minutes, covers
/// every screen for a short rest that counts down and ends by itself. Main thread only.
///
///   counting ──worked reaches the interval, or begin──► on a break ──countdown, Skip, Esc,
///      ▲                                                     │         "5 more minutes"
///      └──────────────── (windows fade out 0.8 s) ◄──────────┘
class EyeBreak final : public BreakFeedback {
public:
    struct Ports {
        Preferences& prefs;
        IdleTime& idle;
        Scheduler& scheduler;
        Screens& screens;
        BreakWindowFactory& windows;
    };

    static constexpr double tickInterval = 1.0;
    /// An idle pause resets the count only when at least this long (or a break, when longer).
    static constexpr std::int64_t minimumIdleReset = 120;
    static constexpr std::int64_t snoozeSeconds = 300;
    static constexpr double fadeIn = 1.2;
    static constexpr double fadeOut = 0.8;

    explicit EyeBreak(Ports ports);
    ~EyeBreak() override;
    EyeBreak(const EyeBreak&) = delete;
    EyeBreak& operator=(const EyeBreak&) = delete;

    /// The instance the composition root installed; else one over the shared settings, the
    /// installed idle-time source and no screens.
    static EyeBreak& shared() { return Shared<EyeBreak>::get(); }
    static void setShared(EyeBreak* instance) { Shared<EyeBreak>::install(instance); }

    /// Seconds since the last input of any kind, from the installed idle-time source; 0 when
    /// none is installed or it cannot tell (then idle pauses never reset the count).
    static double idleSeconds();
    /// Installed by the composition root; not owned.
    static void setIdleTime(IdleTime* source) { Shared<IdleTime>::install(source); }

    /// Fires before each change of `worked` or `remaining`.
    Signal<> willChange;

    /// (Re)starts the once-a-second screen-time tick, which runs while eye breaks are on.
    void start();
    /// Counts screen time from zero; after `start`, also starts or stops the tick as the setting
    /// now says.
    void restart();
    /// The screen-time tick is running.
    bool isTicking() const { return timer_.isValid(); }
    /// A break of `seconds`, else of the configured length; ignored while one runs.
    void begin(std::optional<std::int64_t> seconds) override;
    /// Ends the break now and counts screen time from zero.
    void end();
    /// Ends the break now; the next one comes after five more minutes of screen time.
    void snooze();

    double worked() const { return worked_; }
    std::optional<std::int64_t> remaining() const { return remaining_; }
    double interval() const;
    double secondsUntilNext() const;
    bool isOnBreak() const { return remaining_.has_value(); }
    /// The overlays of the running break, one per screen.
    std::size_t windowCount() const { return windows_.size(); }

    /// The countdown as the overlay shows it: plain seconds below a minute ("45"), else
    /// minutes and seconds ("1:30"); 0 when no break runs.
    static std::string countdown(std::optional<std::int64_t> remaining);

private:
    void tick();
    void followSetting();
    void countDown();
    void hideWindows();
    void setWorked(double value);
    void setRemaining(std::optional<std::int64_t> value);

    Ports p_;
    std::shared_ptr<int> life_ = std::make_shared<int>(0);

    double worked_ = 0;
    std::optional<std::int64_t> remaining_;
    bool started_ = false;
    Timer timer_;
    Timer breakTimer_;
    std::vector<std::unique_ptr<BreakWindowSurface>> windows_;
};

/// A source that cannot tell.
template <>
IdleTime& Shared<IdleTime>::fallback();
/// One over the shared settings, the installed idle-time source and no screens.
template <>
EyeBreak& Shared<EyeBreak>::fallback();

} // namespace sorrelwick
