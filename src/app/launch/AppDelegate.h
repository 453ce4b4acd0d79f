// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/launch/LaunchOptions.h"

#include <cstdint>
#include <string>

namespace sorrelwick {

class Preferences;
class Scheduler;

/// What the launch sequence and quit handling start and stop; the composition root carries each
/// one out on the real services, tests record them.
class LaunchActions {
public:
    virtual ~LaunchActions() = default;

    /// No taskbar entry and no main window: the tray item is the only permanent presence.
    virtual void makeAccessory() = 0;
    /// Puts the tray item up. Runs that end by themselves (the glow script, the test break,
    /// snapshots into a folder) leave the tray to the running copy.
    virtual void showTrayItem() = 0;
    virtual void runGlowTest() = 0;
    virtual void beginTestBreak(std::int64_t seconds) = 0;
    /// Asks other copies of the program to quit and waits for them (at most about 2 s).
    virtual void closeOtherCopies() = 0;
    virtual void startOrchestrator() = 0;
    virtual void startEyeBreaks() = 0;
    virtual void startUsageCount() = 0;
    virtual void keepKeyboardLightOn(bool on) = 0;
    /// Writes the snapshots and ends the program.
    virtual void writeSnapshots(const std::string& directory) = 0;
    virtual void showSettings() = 0;
    virtual void showOnboarding() = 0;
    virtual void unfreezePointer() = 0;
    virtual void stopTouchSource() = 0;
    /// Ends the application through its ordinary quit path (which calls the delegate's
    /// `applicationWillTerminate`).
    virtual void terminate() = 0;
};

/// The application's start, reopen and quit handling. Main thread only.
class AppDelegate {
public:
    static constexpr std::int64_t testBreakSeconds = 6;
    static constexpr double testBreakQuitAfter = 8.0;

    AppDelegate(LaunchOptions options, LaunchActions& actions, Preferences& prefs, Scheduler& scheduler);

    /// The launch sequence, once.
    void applicationDidFinishLaunching();
    /// The program was opened again while it runs; shows the settings window. Answers false.
    bool applicationShouldHandleReopen();
    /// Quit handling; runs once however many ways the end arrives.
    void applicationWillTerminate();

private:
    LaunchOptions options_;
    LaunchActions& actions_;
    Preferences& prefs_;
    Scheduler& scheduler_;
    bool terminated_ = false;
};

} // namespace sorrelwick
