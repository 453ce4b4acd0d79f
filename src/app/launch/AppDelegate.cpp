// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/launch/AppDelegate.h"

#include "core/Scheduler.h"
#include "model/Preferences.h"

namespace sorrelwick {

AppDelegate::AppDelegate(LaunchOptions options, LaunchActions& actions, Preferences& prefs,
                         Scheduler& scheduler)
    : options_(std::move(options)), actions_(actions), prefs_(prefs), scheduler_(scheduler) {}

void AppDelegate::applicationDidFinishLaunching() {
    actions_.makeAccessory();
    prefs_.appearance().apply();
    if (options_.glowTest) {
        actions_.runGlowTest();
        return;
    }
    if (options_.eyeBreakTest) {
        actions_.beginTestBreak(testBreakSeconds);
        // The test break lasts 6 s and the program quits 8 s after it begins, through terminate so
        // the ordinary quit handling still runs.
        scheduler_.after(testBreakQuitAfter, [&actions = actions_] { actions.terminate(); });
        return;
    }
    if (!options_.snapshotDirectory) actions_.showTrayItem();
    // A snapshot run only starts the orchestrator: other copies stay open, and no eye breaks or
    // usage count start.
    if (options_.snapshot) {
        actions_.startOrchestrator();
    } else {
        // Before the orchestrator, so that only one copy reads the trackpad.
        actions_.closeOtherCopies();
        actions_.startOrchestrator();
        actions_.startEyeBreaks();
        actions_.startUsageCount();
    }
    if (prefs_.keepKeyboardLightOn()) actions_.keepKeyboardLightOn(true);
    // Writing snapshots ends the program itself, so onboarding is never offered.
    if (options_.snapshotDirectory) {
        actions_.writeSnapshots(*options_.snapshotDirectory);
        return;
    }
    // Deferred through the scheduler, so the window opens after the launch sequence has returned.
    if (!prefs_.hasOnboarded()) scheduler_.async([&actions = actions_] { actions.showOnboarding(); });
}

bool AppDelegate::applicationShouldHandleReopen() {
    actions_.showSettings();
    return false;
}

void AppDelegate::applicationWillTerminate() {
    // A second call, such as a session-end request followed by the ordinary quit, does nothing.
    if (terminated_) return;
    terminated_ = true;
    actions_.unfreezePointer();
    actions_.stopTouchSource();
    // The light goes back off only when the preference had kept it on.
    if (prefs_.keepKeyboardLightOn()) actions_.keepKeyboardLightOn(false);
}

} // namespace sorrelwick
