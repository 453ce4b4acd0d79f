// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "actions/SlideTarget.h"
#include "actions/StepAccumulator.h"
#include "core/Scheduler.h"
#include "core/Shared.h"
#include "engine/GlowFeedback.h"
#include "engine/HUDKind.h"
#include "platform/FrameVerdict.h"
#include "recogniser/EdgeEngine.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sorrelwick {

class BreakFeedback;
class DisplayBrightness;
class Haptics;
class HUDFeedback;
class InputGuard;
class KeyboardBacklight;
class MediaKeys;
class Microphone;
class ModifierFlags;
class MultitouchSource;
class Permissions;
class PointerAssociation;
class Preferences;
class SleepWake;
class SystemActions;
class SystemVolume;
struct GestureAction;

/// The running touch engine: feeds every touch frame to the recogniser under one lock, performs
/// what it reports on the main queue (levels, steppers, actions, haptic ticks, the HUD, the glow,
/// the frozen pointer), installs the mouse event tap once permitted and keeps the recogniser's
/// configuration in step with the settings.
///
/// Threads: `frame` runs on the touch source's thread and touches only the recogniser and the
/// precise flag, under the lock; everything else is main-thread only.
class VrekController {
public:
    struct Ports {
        MultitouchSource& touch;
        Haptics& haptics;
        InputGuard& inputGuard;
        SystemVolume& volume;
        Microphone& microphone;
        DisplayBrightness& display;
        KeyboardBacklight& keyboardLight;
        Permissions& permissions;
        SystemActions& actions;
        MediaKeys& mediaKeys;
        Preferences& prefs;
        HUDFeedback& hud;
        GlowFeedback& glow;
        BreakFeedback& eyeBreak;
        Scheduler& scheduler;
        ModifierFlags& modifiers;
        SleepWake& power;
        PointerAssociation& pointer;
    };

    static constexpr double warningDuration = 1.4;
    static constexpr double stepHUDDuration = 0.7;
    static constexpr double mediaHUDDuration = 0.9;
    static constexpr double noticeHUDDuration = 1.0;
    static constexpr double permissionRetry = 3.0;
    static constexpr double wakeRestartDelay = 1.5;
    static constexpr double fullScreenshotDelay = 0.4;
    /// Past the recogniser's double-tap window, so a third tap can still cancel the double tap.
    static constexpr double pendingDoubleDelay = EdgeEngine::doubleTapWindow + 0.02;
    static constexpr double fineQuantum = 1.0 / 64;
    static constexpr double quantum = 1.0 / 16;
    static constexpr double fineStep = 1.0 / 24;
    static constexpr double step = 0.1;
    static constexpr double levelThreshold = 0.0001;

    static constexpr std::string_view warningSymbol = "exclamationmark.circle";
    static constexpr std::string_view needsAccessibilityText = "Allow input access to use this";
    static constexpr std::string_view unfinishedText = "Finish setting up this gesture in Settings";

    explicit VrekController(Ports ports);
    /// Stop the touch source before destroying a started controller.
    ~VrekController();
    VrekController(const VrekController&) = delete;
    VrekController& operator=(const VrekController&) = delete;

    /// The instance the composition root installed; else one over the shared services that shows
    /// nothing and never freezes the pointer.
    static VrekController& shared() { return Shared<VrekController>::get(); }
    static void setShared(VrekController* instance) { Shared<VrekController>::install(instance); }

    /// Wires everything and starts the trackpad; once, on the main thread.
    void start();
    /// (Re)starts the trackpad and prepares its haptics.
    void startTrackpad();
    /// Re-attaches the pointer when a gesture froze it.
    void unfreeze();
    /// Input devices came or went or their permissions changed (on the main thread): a gesture on
    /// a pad that has gone ends, and the mouse event tap is installed when that is now allowed.
    void inputDevicesChanged();
    /// Before `start`: the platform reports every change that can grant Accessibility through
    /// `inputDevicesChanged`, so no retry timer has to ask every few seconds.
    void setPermissionChangesReported(bool reported) { permissionChangesReported_ = reported; }

    bool trackpadFound() const { return trackpadFound_; }
    bool builtInTrackpad() const { return builtInTrackpad_; }
    /// The name of the touchpad found at the last start; empty when none was, or it has none.
    const std::string& trackpadName() const { return trackpadName_; }
    bool cursorFrozen() const { return cursorFrozen_; }

    /// One touch frame, on the touch source's thread (public for the source's handler, tests and
    /// benchmarks). Once its buffers have grown, a frame without outputs allocates nothing.
    void frame(const std::vector<Contact>& contacts);
    /// One recognised output with its frame's fine flag, on the main queue (public for tests).
    void perform(const EdgeOutput& output, bool fine);
    /// What the recogniser made of the latest frame, asked on the touch thread right after it by a
    /// touch source that withholds gesture touches from the desktop.
    FrameVerdict frameVerdict() const { return verdict_.load(std::memory_order_relaxed); }

private:
    /// One frame's outputs, waiting in `handed_` for the main queue.
    struct Batch {
        std::size_t count = 0;
        std::optional<EdgeEngine::SlidePosition> position;
        bool fine = false;
    };

    void performHanded();
    /// Ends any gesture in progress as a lift of every finger would: the recogniser gets an empty
    /// frame, whose outputs (slide ended, pointer released) are performed now.
    void endGesture();
    void applyPreferences();
    bool installGuardIfPossible();
    void slideBegan(SlideEdge edge);
    void stepperStep(SlideEdge edge, SlideTarget target, double amount, bool fine);
    void slideLevel(EdgeControl control, double amount, bool fine, bool onRight);
    void showLevel(EdgeControl control, bool fine, bool onRight);
    bool run(const GestureAction& action);
    void runCornerDouble(Corner corner);
    void pulse(GlowSpot spot, Color color, std::optional<float> position);
    void freeze(bool frozen);
    void showHUD(const HUDKind& kind, double hideAfter);
    void warn(std::string text);

    Ports p_;
    std::shared_ptr<int> life_ = std::make_shared<int>(0); // weak handles of queued work point here
    std::unique_ptr<Scheduler::Wakeup> handOff_;           // runs performHanded on the main queue

    bool trackpadFound_ = false;
    bool builtInTrackpad_ = false;
    std::string trackpadName_;
    std::mutex lock_;
    EdgeEngine engine_;         // guarded by lock_
    bool precise_ = false;      // guarded by lock_
    bool freezeWanted_ = false; // guarded by lock_: copy of the freeze setting for the touch thread
    std::atomic<FrameVerdict> verdict_{FrameVerdict::pass};
    // From the touch thread to the main queue, one batch per frame with outputs, guarded by lock_,
    // and one wake for all the batches waiting. The lists keep their storage from frame to frame.
    std::vector<EdgeOutput> recognised_;
    std::vector<EdgeOutput> handed_;
    std::vector<Batch> batches_;
    std::size_t nextBatch_ = 0;
    std::size_t nextOutput_ = 0;
    std::vector<EdgeOutput> performing_; // main thread
    WorkItem pendingDouble_;
    std::map<EdgeControl, double> slideValue_;
    bool cursorFrozen_ = false;
    std::optional<std::size_t> subscription_;
    Timer permissionTimer_;
    std::optional<float> volume_;
    bool muted_ = false;
    std::optional<float> brightness_;
    std::optional<float> keyboard_;
    std::map<SlideEdge, SlideTarget> activeTarget_;
    std::map<SlideEdge, StepAccumulator> stepper_;
    bool lastRunWasScreenshot_ = false;
    bool started_ = false;
    bool permissionChangesReported_ = false;
};

/// The verdict on a frame the recogniser has just processed at `now`.
FrameVerdict verdictOf(const EdgeEngine& engine, double now, bool freezePointer);

template <>
VrekController& Shared<VrekController>::fallback();

} // namespace sorrelwick
