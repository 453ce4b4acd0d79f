// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "actions/KeyCombo.h"
#include "core/Scheduler.h"
#include "core/Shared.h"
#include "platform/BackgroundQueue.h"
#include "platform/EventPoster.h"
#include "platform/PlatformTools.h"
#include "platform/ProcessLauncher.h"
#include "platform/ScriptRunner.h"
#include "platform/WindowAccess.h"
#include "platform/Workspace.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sorrelwick {

/// The system actions a gesture runs: key presses, screenshots, clicks, applications, websites,
/// tools, dark mode and window snapping. Holds no state of its own; everything reaches the
/// platform through the ports it is given.
class SystemActions {
public:
    using ScreenshotKind = sorrelwick::ScreenshotKind;
    enum class Snap { left, right, fill };

    struct Ports {
        EventPoster& events;
        ProcessLauncher& processes;
        Workspace& workspace;
        WindowAccess& windows;
        ScriptRunner& scripts;
        BackgroundQueue& background;
        Scheduler& scheduler;
    };

    static constexpr std::string_view missionControlApp = PlatformTools::missionControlApp;
    static constexpr std::string_view missionControlTool = PlatformTools::missionControlTool;
    static constexpr std::string_view pmsetTool = PlatformTools::pmsetTool;
    static constexpr std::string_view shortcutsTool = PlatformTools::shortcutsTool;
    static constexpr std::string_view darkModeScript = PlatformTools::darkModeScript;

    explicit SystemActions(Ports ports) : ports_(ports) {}

    /// The instance the running program uses; the composition root installs it.
    static SystemActions& shared() { return Shared<SystemActions>::get(); }
    static void setShared(SystemActions* actions) { Shared<SystemActions>::install(actions); }

    /// One key press, down then up, with `flags` replacing the modifier state: a combination of
    /// the system's own (a stepper's keys), which the platform may carry out its own way.
    void press(std::uint16_t keyCode, std::uint64_t flags);
    void press(const KeyCombo& combo) { press(combo.keyCode, combo.cgFlags()); }
    /// The keyboard-shortcut action: the user's recorded combination pressed like `press`, but
    /// as exactly those keys, never taken for a system combination.
    void pressRecorded(const KeyCombo& combo);
    void screenshot(ScreenshotKind kind, bool toClipboard);
    void lockScreen();
    void spotlight();
    void middleClick();

    /// False when no file exists at `path`; otherwise opens it and answers true at once.
    bool openApp(const std::string& path);
    /// True when the desktop opened the (normalised) address.
    bool openURL(std::string_view text);
    void missionControl();
    void showDesktop();
    void sleepDisplay();
    void runShortcut(const std::string& name);
    /// Blocks until the tool has finished: call it off the main thread.
    std::vector<std::string> shortcutNames();
    /// Returns at once; the script runs on the background queue.
    void toggleDarkMode();

    /// Moves and resizes the focused window of the frontmost application. False when there is no
    /// such window or no screen to place it on.
    bool snap(Snap where);

    /// Turns a typed website address into an openable one: trims blanks (tabs and the Unicode space
    /// separators, not line breaks), keeps text that already has a scheme ("://"), otherwise puts
    /// "https://" in front (so "" gives "https://").
    static std::string normalizedURL(std::string_view text);

private:
    void run(std::string_view path, std::vector<std::string> args);

    Ports ports_;
};

/// There is none to fall back on: using one before the composition root installed it is a
/// programming error, and ends the process.
template <>
SystemActions& Shared<SystemActions>::fallback();

} // namespace sorrelwick
