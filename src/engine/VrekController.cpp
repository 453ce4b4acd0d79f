// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/VrekController.h"

#include "actions/DisplayBrightness.h"
#include "actions/KeyboardBacklight.h"
#include "actions/MediaKeys.h"
#include "actions/Microphone.h"
#include "actions/Permissions.h"
#include "actions/SystemActions.h"
#include "actions/SystemVolume.h"
#include "actions/ZonePalette.h"
#include "engine/BreakFeedback.h"
#include "engine/HUDFeedback.h"
#include "engine/Haptics.h"
#include "engine/InputGuard.h"
#include "engine/MultitouchSource.h"
#include "model/Preferences.h"
#include "platform/ModifierFlags.h"
#include "platform/PointerAssociation.h"
#include "platform/SleepWake.h"

#include <cmath>
#include <cstdlib>
#include <thread>
#include <type_traits>

namespace sorrelwick {

// Checked in priority order: a pending candidate holds the frame, then a drag is a gesture. A tap
// counts only when its lift time equals this frame's now, the same value frame just passed to
// process.
FrameVerdict verdictOf(const EdgeEngine& engine, double now, bool freezePointer) {
    if (engine.hasCandidate()) return FrameVerdict::hold;
    if (engine.isDragging()) return freezePointer ? FrameVerdict::gestureFrozen : FrameVerdict::gesture;
    if (engine.lastTapLift() == now) return FrameVerdict::tapped;
    return FrameVerdict::pass;
}

// The wakeup is made once here, so frame can signal it without allocating; each wake runs
// performHanded on the scheduler.
VrekController::VrekController(Ports ports)
    : p_(ports), handOff_(p_.scheduler.makeWakeup([this] { performHanded(); })) {}

VrekController::~VrekController() {
    // The touch handler holds the controller weakly: from here on it finds nothing, and a frame it
    // is still in the middle of ends before the controller's parts go. The handler itself stays
    // with the source, which may be calling it right now.
    std::weak_ptr<int> inFlight = life_;
    // life_ is a shared_ptr<int>, and every callback locks a weak copy of it. After the reset, no
    // new lock succeeds, and the loop spins until a frame already holding one has finished.
    life_.reset();
    while (!inFlight.expired())
        std::this_thread::yield();
    if (subscription_) p_.prefs.willChange.disconnect(*subscription_);
    permissionTimer_.invalidate();
    pendingDouble_.cancel();
}

void VrekController::start() {
    started_ = true;
    // Preferences are applied before the subscription and the trackpad start, so the engine has a
    // config when the first frame arrives.
    applyPreferences();

    std::weak_ptr<int> alive = life_;
    // The announcement comes before the value is stored; the queued call reads the stored one.
    subscription_ = p_.prefs.willChange.connect([this, alive] {
        p_.scheduler.async([this, alive] {
            if (alive.lock()) applyPreferences();
        });
    });

    // Runs on the module's thread. The locked pointer is held for the whole frame, which is what
    // the destructor waits on.
    p_.touch.onFrame = [this, alive](const std::vector<Contact>& contacts, double) {
        if (const auto hold = alive.lock()) frame(contacts);
    };
    // onFrame is set first because the source takes its handler before start.
    startTrackpad();

    p_.power.observe(
        [this, alive] {
            if (!alive.lock()) return;
            endGesture();
            unfreeze();
        },
        [this, alive] {
            if (!alive.lock()) return;
            p_.scheduler.after(wakeRestartDelay, [this, alive] {
                if (alive.lock()) startTrackpad();
            });
        });

    // When the guard cannot be installed yet, it is retried every permissionRetry seconds until it
    // succeeds, unless permissionChangesReported_ is already set.
    if (!installGuardIfPossible() && !permissionChangesReported_) {
        permissionTimer_ = p_.scheduler.every(permissionRetry, [this, alive] {
            if (!alive.lock()) return;
            if (installGuardIfPossible()) permissionTimer_.invalidate();
        });
    }
}

void VrekController::applyPreferences() {
    bool wasEnabled;
    {
        std::lock_guard guard(lock_);
        // Read under the lock before the new config replaces it, so the check below compares
        // against the state before this change.
        wasEnabled = engine_.config().enabled;
        engine_.setConfig(p_.prefs.edgeConfig());
        precise_ = p_.prefs.preciseSliding();
        freezeWanted_ = p_.prefs.freezeCursor();
    }
    // Turning the feature off releases a frozen cursor and hides the HUD; turning it on does
    // nothing here.
    if (wasEnabled && !p_.prefs.enabled()) {
        unfreeze();
        p_.hud.hide();
    }
    if (!p_.prefs.freezeCursor() && cursorFrozen_) unfreeze();
}

void VrekController::startTrackpad() {
    // Whatever was touching the old stream is not coming back on the new one.
    endGesture();
    trackpadFound_ = p_.touch.start();
    builtInTrackpad_ = trackpadFound_ && p_.touch.usingBuiltIn();
    trackpadName_ = trackpadFound_ ? p_.touch.deviceName() : std::string();
    // The haptics drop their old actuator and open one for the id the source now reports.
    p_.haptics.prepare(p_.touch.deviceID());
}

void VrekController::inputDevicesChanged() {
    // A pad that has gone never sends the lift of the touch it was in the middle of.
    if (!p_.touch.isRunning()) endGesture();
    // A device change is also a chance to install the guard; success stops the retry timer.
    if (!p_.inputGuard.isInstalled() && installGuardIfPossible()) permissionTimer_.invalidate();
}

void VrekController::endGesture() {
    {
        std::lock_guard guard(lock_);
        static const std::vector<Contact> lifted;
        // An empty contact list, with the modifier counted as held, tells the engine every finger
        // lifted. The engine then emits whatever ending outputs it still owes.
        engine_.process(lifted, EdgeContext(p_.scheduler.uptime(), true, precise_), recognised_);
        verdict_.store(FrameVerdict::pass, std::memory_order_relaxed);
        if (!recognised_.empty()) {
            handed_.insert(handed_.end(), recognised_.begin(), recognised_.end());
            // The batch has no slide position, so no glow tracking follows it.
            batches_.push_back({recognised_.size(), std::nullopt, precise_});
        }
    }
    // Performed now, after anything earlier frames still had waiting.
    performHanded();
    unfreeze();
}

void VrekController::unfreeze() {
    if (!cursorFrozen_) return;
    cursorFrozen_ = false;
    p_.pointer.associateMouseAndCursorPosition(true);
}

bool VrekController::installGuardIfPossible() {
    if (p_.inputGuard.isInstalled()) return true;
    if (!p_.permissions.accessibilityGranted()) return false;
    std::weak_ptr<int> alive = life_;
    // Each question locks lock_ because the engine is shared with frame on the module thread. A
    // destroyed controller answers false and lets the event through.
    p_.inputGuard.onMouseDown = [this, alive] {
        if (!alive.lock()) return false;
        const double now = p_.scheduler.uptime();
        std::lock_guard guard(lock_);
        return engine_.shouldSwallowMouseDown(now);
    };
    p_.inputGuard.onMouseUp = [this, alive] {
        if (!alive.lock()) return false;
        std::lock_guard guard(lock_);
        return engine_.shouldSwallowMouseUp();
    };
    p_.inputGuard.isDragging = [this, alive] {
        if (!alive.lock()) return false;
        std::lock_guard guard(lock_);
        return engine_.isDragging();
    };
    return p_.inputGuard.install();
}

void VrekController::frame(const std::vector<Contact>& contacts) {
    const double now = p_.scheduler.uptime();
    const std::uint64_t flags = p_.modifiers.flagsState();
    {
        std::lock_guard guard(lock_);
        // With no modifier required, the gesture always counts as held.
        bool modifierHeld = true;
        switch (engine_.config().requiredModifier) {
        case RequiredModifier::none:
            break;
        case RequiredModifier::fn:
            modifierHeld = (flags & ModifierFlags::secondaryFn) != 0;
            break;
        case RequiredModifier::option:
            modifierHeld = (flags & ModifierFlags::option) != 0;
            break;
        }
        // Fine control comes from the precise-sliding preference, or from shift and option held
        // together.
        const bool fine = precise_ || ((flags & ModifierFlags::shift) && (flags & ModifierFlags::option));
        engine_.process(contacts, EdgeContext(now, modifierHeld, fine), recognised_);
        // Stored atomically for readers that do not take lock_.
        verdict_.store(verdictOf(engine_, now, freezeWanted_), std::memory_order_relaxed);
        // Frames without outputs end here, without waking the main side.
        if (recognised_.empty()) return;
        handed_.insert(handed_.end(), recognised_.begin(), recognised_.end());
        // The batch records how many outputs it owns, the slide position for the glow, and whether
        // this frame was fine.
        batches_.push_back({recognised_.size(), engine_.slidePosition(), fine});
    }
    // One wake for however many frames wait; made once, it allocates nothing here.
    handOff_->signal();
}

// Takes the waiting batches one at a time, oldest first, so they are performed in the order of
// their frames, also when performing one runs a nested loop that comes back here.
void VrekController::performHanded() {
    for (;;) {
        // Reuses performing_'s storage. A nested run entered from perform finds performing_ empty
        // because it was moved out here; it is handed back below.
        std::vector<EdgeOutput> outputs = std::move(performing_); // a nested run starts from empty
        outputs.clear();
        Batch batch;
        {
            std::lock_guard guard(lock_);
            // The batch is taken off the queue under the lock before it is performed, so a nested
            // run takes the next batch, not this one again.
            if (nextBatch_ == batches_.size()) return;
            batch = batches_[nextBatch_++];
            const auto first = handed_.begin() + static_cast<std::ptrdiff_t>(nextOutput_);
            outputs.assign(first, first + static_cast<std::ptrdiff_t>(batch.count));
            nextOutput_ += batch.count;
            // Example: batches of 2 and 1 outputs take handed_[0,2) and then [2,3). Taking the
            // last one clears both queues and resets both indices to 0.
            if (nextBatch_ == batches_.size()) {
                batches_.clear();
                handed_.clear();
                nextBatch_ = nextOutput_ = 0;
            }
        }
        for (const EdgeOutput& output : outputs)
            perform(output, batch.fine);
        performing_ = std::move(outputs);

        // The glow follows a slide only when the frame had a slide position, the glow preference
        // is on, and a target is active on that edge.
        if (!batch.position || !p_.prefs.edgeGlow()) continue;
        auto target = activeTarget_.find(batch.position->edge);
        if (target == activeTarget_.end()) continue;
        p_.glow.track(batch.position->edge.padEdge(), batch.position->position,
                      ZonePalette::color(target->second));
    }
}

void VrekController::perform(const EdgeOutput& output, bool fine) {
    using O = EdgeOutput;
    std::visit(
        [&](const auto& o) {
            using T = std::decay_t<decltype(o)>;
            if constexpr (std::is_same_v<T, O::SlideBegan>) {
                slideBegan(o.edge);
            } else if constexpr (std::is_same_v<T, O::Slide>) {
                auto it = activeTarget_.find(o.edge);
                if (it == activeTarget_.end()) return;
                const SlideTarget target = it->second;
                // A level target moves volume, brightness or keyboard light, with its meter on the
                // right for any edge but the left. A key target steps instead.
                if (auto control = target.level())
                    slideLevel(*control, o.amount, fine, o.edge != SlideEdge::left);
                else if (target.stepKeys())
                    stepperStep(o.edge, target, o.amount, fine);
            } else if constexpr (std::is_same_v<T, O::SlideEnded>) {
                // Ignored when slideBegan set no target for this edge.
                auto it = activeTarget_.find(o.edge);
                if (it == activeTarget_.end()) return;
                p_.glow.end();
                // Ending a slide drops its running value, its target and its step accumulator, so
                // the next slide starts from fresh readings.
                if (auto control = it->second.level()) slideValue_.erase(*control);
                activeTarget_.erase(it);
                stepper_.erase(o.edge);
            } else if constexpr (std::is_same_v<T, O::CornerDoubleTap>) {
                pendingDouble_.cancel();
                runCornerDouble(o.corner);
            } else if constexpr (std::is_same_v<T, O::CornerDoubleTapPending>) {
                // A pending double tap waits pendingDoubleDelay before it runs; a triple tap
                // arriving first cancels it.
                pendingDouble_.cancel();
                std::weak_ptr<int> alive = life_;
                const Corner corner = o.corner;
                pendingDouble_ = p_.scheduler.after(pendingDoubleDelay, [this, alive, corner] {
                    if (alive.lock()) runCornerDouble(corner);
                });
            } else if constexpr (std::is_same_v<T, O::CornerTripleTap>) {
                pendingDouble_.cancel();
                pendingDouble_ = WorkItem();
                if (run(p_.prefs.map().corner(o.corner, true)))
                    pulse(GlowSpot::corner(o.corner), ZonePalette::corner, std::nullopt);
            } else if constexpr (std::is_same_v<T, O::Swipe>) {
                if (run(p_.prefs.map().swipe(o.right)))
                    pulse(GlowSpot::edge(PadEdge::bottom), ZonePalette::media, o.right ? 0.7f : 0.3f);
            } else if constexpr (std::is_same_v<T, O::EdgeSwipeIn>) {
                const GestureAction action = p_.prefs.map().swipeInAction(o.edge);
                if (action.isSet() && run(action))
                    pulse(GlowSpot::edge(o.edge), ZonePalette::swipeIn, std::nullopt);
            } else if constexpr (std::is_same_v<T, O::FreezeCursor>) {
                // Freezing needs the preference on and a cursor not already frozen; an unfreeze
                // request always goes through.
                if (o.freeze && p_.prefs.freezeCursor() && !cursorFrozen_) {
                    cursorFrozen_ = true;
                    p_.pointer.associateMouseAndCursorPosition(false);
                } else if (!o.freeze) {
                    unfreeze();
                }
            } else if constexpr (std::is_same_v<T, O::BottomDoubleTap>) {
                if (run(p_.prefs.map().bottomDoubleTap))
                    pulse(GlowSpot::edge(PadEdge::bottom), ZonePalette::media, 0.5f);
            } else if constexpr (std::is_same_v<T, O::ThreeFingerTap>) {
                run(p_.prefs.map().threeFingerTap);
            }
        },
        output.value());
}

void VrekController::runCornerDouble(Corner corner) {
    if (run(p_.prefs.map().corner(corner, false)))
        pulse(GlowSpot::corner(corner), ZonePalette::corner, std::nullopt);
}

void VrekController::pulse(GlowSpot spot, Color color, std::optional<float> position) {
    if (!p_.prefs.edgeGlow()) return;
    // A pulse after a screenshot is cut to 0.3 seconds.
    p_.glow.pulse(spot, color, position, lastRunWasScreenshot_ ? 0.3 : GlowFeedback::defaultPulseDuration);
}

void VrekController::slideBegan(SlideEdge edge) {
    const SlideTarget target = p_.prefs.map().slide(edge);
    activeTarget_.insert_or_assign(edge, target);

    if (target.stepKeys()) {
        stepper_.insert_or_assign(edge, StepAccumulator{});
        // Key steps need accessibility. Without it, a warning is shown and its settings are
        // opened, but the target stays active and stepperStep sends nothing.
        if (!p_.permissions.keptAccessibility()) {
            warn(std::string(needsAccessibilityText));
            p_.permissions.openAccessibilitySettings();
        }
    }
    const auto control = target.level();
    if (!control) return;

    // Every level is read again at the start of each slide, so a slide starts from the system's
    // current values.
    volume_ = p_.volume.volume();
    muted_ = p_.volume.isMuted();
    brightness_ = p_.display.brightness();
    keyboard_ = p_.keyboardLight.brightness();

    std::optional<float> cache;
    const char* missing = "";
    switch (*control) {
    case EdgeControl::volume:
        cache = volume_;
        missing = "No adjustable volume";
        break;
    case EdgeControl::brightness:
        cache = brightness_;
        missing = "No built-in display";
        break;
    case EdgeControl::keyboard:
        cache = keyboard_;
        missing = "No keyboard light";
        break;
    }
    // Without a readable value, the control gets no slide value, and every Slide for it is
    // ignored.
    if (!cache) {
        slideValue_.erase(*control);
        warn(missing);
        return;
    }
    // A muted volume slides up from 0.
    const bool startsMuted = *control == EdgeControl::volume && muted_;
    slideValue_.insert_or_assign(*control, startsMuted ? 0.0 : static_cast<double>(*cache));
}

void VrekController::stepperStep(SlideEdge edge, SlideTarget target, double amount, bool fine) {
    auto it = stepper_.find(edge);
    if (it == stepper_.end() || !p_.permissions.keptAccessibility()) return;
    // The sign of the result picks the combo: positive presses inc, negative presses dec, once per
    // unit. One haptic tick and one HUD card follow, however many keys went.
    const std::int64_t n = it->second.feed(amount, fine ? fineStep : step);
    if (n == 0) return;
    const auto keys = target.stepKeys();
    if (!keys) return;
    const KeyCombo& combo = n > 0 ? keys->inc : keys->dec;
    for (std::int64_t i = 0; i < std::llabs(n); ++i)
        p_.actions.press(combo.keyCode, combo.flags);
    p_.haptics.tick(p_.prefs.haptics());
    showHUD(HUDKind::media(std::string(target.symbol()), combo.display, ""), stepHUDDuration);
}

void VrekController::slideLevel(EdgeControl control, double amount, bool fine, bool onRight) {
    auto it = slideValue_.find(control);
    if (it == slideValue_.end()) return;
    double v = it->second + amount;
    // NaN resets to 0; any other value is clamped to [0, 1].
    v = std::isnan(v) ? 0.0 : std::clamp(v, 0.0, 1.0);
    it->second = v; // unquantised, so slow slides add up

    const double q = fine ? fineQuantum : quantum;
    // Example with a quantum of 0.1: a v of 0.46 gives 4.6, which rounds to 5, so the level is
    // 0.5.
    const auto level = static_cast<float>(std::round(v / q) * q); // halves away from zero

    float current = 0;
    switch (control) {
    case EdgeControl::volume:
        // An unknown or muted volume counts as 0. An unknown brightness or keyboard level counts
        // as -1, so any level in range differs from it.
        current = (muted_ || !volume_) ? 0.0f : *volume_;
        break;
    case EdgeControl::brightness:
        current = brightness_.value_or(-1.0f);
        break;
    case EdgeControl::keyboard:
        current = keyboard_.value_or(-1.0f);
        break;
    }
    // Written as a negated comparison so a NaN difference also returns; only changes larger than
    // levelThreshold reach the system.
    if (!(std::fabs(level - current) > levelThreshold)) return;

    switch (control) {
    case EdgeControl::volume:
        p_.volume.setVolume(level);
        // Sliding a muted volume above 0 also unmutes it.
        if (muted_ && level > 0) {
            p_.volume.setMuted(false);
            muted_ = false;
        }
        volume_ = level;
        break;
    case EdgeControl::brightness:
        p_.display.setBrightness(level);
        brightness_ = level;
        break;
    case EdgeControl::keyboard:
        p_.keyboardLight.setBrightness(level);
        keyboard_ = level;
        break;
    }
    p_.haptics.tick(p_.prefs.haptics());
    showLevel(control, fine, onRight);
}

void VrekController::showLevel(EdgeControl control, bool fine, bool onRight) {
    float level = 0;
    switch (control) {
    case EdgeControl::volume:
        // The meter shows the cached value, or 0 when it is unknown.
        level = volume_.value_or(0.0f);
        break;
    case EdgeControl::brightness:
        level = brightness_.value_or(0.0f);
        break;
    case EdgeControl::keyboard:
        level = keyboard_.value_or(0.0f);
        break;
    }
    const bool muted = control == EdgeControl::volume && muted_;
    showHUD(HUDKind::level(control, level, muted, fine, onRight), HUDFeedback::defaultHideAfter);
}

void VrekController::showHUD(const HUDKind& kind, double hideAfter) {
    // The HUD preference gates every card and meter, warnings included.
    if (p_.prefs.showHUD()) p_.hud.show(kind, hideAfter);
}

void VrekController::warn(std::string text) {
    showHUD(HUDKind::media(std::string(warningSymbol), std::move(text), ""), warningDuration);
}

bool VrekController::run(const GestureAction& action) {
    const ActionKind kind = action.kind;
    // Set before the isSet check, so even an unset action clears the flag for the next pulse.
    lastRunWasScreenshot_ = kind.isScreenshot();
    if (!action.isSet()) return false;
    // Actions needing accessibility are refused without it, after a warning and opening its
    // settings.
    if (kind.needsAccessibility() && !p_.permissions.keptAccessibility()) {
        warn(std::string(needsAccessibilityText));
        p_.permissions.openAccessibilitySettings();
        return false;
    }
    // The tick comes before the action runs, also for cases that end in a warning.
    p_.haptics.tick(p_.prefs.haptics());

    auto media = [&](const char* symbol, std::string title, double duration) {
        showHUD(HUDKind::media(symbol, std::move(title), ""), duration);
    };
    auto screenshot = [&](SystemActions::ScreenshotKind shot) {
        p_.hud.hide();
        const bool toClipboard = p_.prefs.screenshotToClipboard();
        // For a full screenshot with glow on, the shot waits fullScreenshotDelay and hides the
        // glow first, so the glow is not captured.
        if (shot == SystemActions::ScreenshotKind::full && p_.prefs.edgeGlow()) {
            // The glow must not be in the picture.
            std::weak_ptr<int> alive = life_;
            p_.scheduler.after(fullScreenshotDelay, [this, alive, toClipboard] {
                if (!alive.lock()) return;
                p_.glow.hideNow();
                p_.actions.screenshot(SystemActions::ScreenshotKind::full, toClipboard);
            });
        } else {
            p_.actions.screenshot(shot, toClipboard);
        }
        return true;
    };

    switch (kind) {
    case ActionKind::none:
        return false;
    case ActionKind::mute: {
        const bool wasMuted = p_.volume.isMuted();
        muted_ = !wasMuted;
        p_.volume.setMuted(!wasMuted);
        volume_ = p_.volume.volume();
        // The meter goes on the right unless the left edge slides volume.
        showLevel(EdgeControl::volume, false, p_.prefs.map().left != SlideTarget::volume);
        return true;
    }
    case ActionKind::micMute: {
        const auto state = p_.microphone.toggle();
        // No state means the microphone cannot be toggled; true means it is now off.
        if (!state)
            warn("This microphone can't be muted");
        else if (*state)
            media("mic.slash.fill", "Microphone off", noticeHUDDuration);
        else
            media("mic.fill", "Microphone on", noticeHUDDuration);
        return true;
    }
    case ActionKind::playPause:
        p_.mediaKeys.press(MediaKeys::Key::playPause);
        media("playpause.fill", "Play / Pause", mediaHUDDuration);
        return true;
    case ActionKind::nextTrack:
        p_.mediaKeys.press(MediaKeys::Key::next);
        media("forward.fill", "Next track", mediaHUDDuration);
        return true;
    case ActionKind::previousTrack:
        p_.mediaKeys.press(MediaKeys::Key::previous);
        media("backward.fill", "Previous track", mediaHUDDuration);
        return true;
    case ActionKind::keyboardLight:
        // toggle returns the new level, which the meter then shows on the left.
        keyboard_ = p_.keyboardLight.toggle();
        showLevel(EdgeControl::keyboard, false, false);
        return true;
    case ActionKind::sleepDisplay:
        p_.hud.hide();
        p_.actions.sleepDisplay();
        return true;
    case ActionKind::darkMode:
        p_.actions.toggleDarkMode();
        return true;
    case ActionKind::eyeBreak:
        p_.hud.hide();
        p_.eyeBreak.begin(std::nullopt);
        return true;
    case ActionKind::screenshotSelection:
        return screenshot(SystemActions::ScreenshotKind::selection);
    case ActionKind::screenshotWindow:
        return screenshot(SystemActions::ScreenshotKind::window);
    case ActionKind::screenshotFull:
        return screenshot(SystemActions::ScreenshotKind::full);
    case ActionKind::snapLeft:
        p_.actions.snap(SystemActions::Snap::left);
        return true;
    case ActionKind::snapRight:
        p_.actions.snap(SystemActions::Snap::right);
        return true;
    case ActionKind::maximize:
        p_.actions.snap(SystemActions::Snap::fill);
        return true;
    case ActionKind::missionControl:
        p_.actions.missionControl();
        return true;
    case ActionKind::showDesktop:
        p_.actions.showDesktop();
        return true;
    case ActionKind::spotlight:
        p_.actions.spotlight();
        return true;
    case ActionKind::lockScreen:
        p_.actions.lockScreen();
        return true;
    case ActionKind::middleClick:
        p_.actions.middleClick();
        return true;
    case ActionKind::keyboardShortcut:
        if (action.shortcut) {
            p_.actions.pressRecorded(*action.shortcut);
            return true;
        }
        break;
    case ActionKind::openApp:
        if (action.appPath) {
            // A failed open warns but still counts as run, so the caller's pulse follows.
            if (!p_.actions.openApp(*action.appPath))
                warn("Can't find " + action.appName().value_or("that app"));
            return true;
        }
        break;
    case ActionKind::openURL:
        // A failed URL open falls through to the generic warning.
        if (action.url && p_.actions.openURL(*action.url)) return true;
        break;
    case ActionKind::runShortcut:
        if (action.shortcutName && !action.shortcutName->empty()) {
            p_.actions.runShortcut(*action.shortcutName);
            media("square.stack.3d.up.fill", *action.shortcutName, noticeHUDDuration);
            return true;
        }
        break;
    }
    // Reached by the shortcut, app, URL and shortcut-name cases when their data is missing or the
    // URL did not open; the action counts as not run.
    warn(std::string(unfinishedText));
    return false;
}

} // namespace sorrelwick
