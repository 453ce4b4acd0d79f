// SPDX-License-Identifier: GPL-3.0-or-later
#include "actions/DisplayBrightness.h"
#include "actions/KeyboardBacklight.h"
#include "actions/MediaKeys.h"
#include "actions/Microphone.h"
#include "actions/Permissions.h"
#include "actions/SystemActions.h"
#include "actions/SystemVolume.h"
#include "engine/BreakFeedback.h"
#include "engine/HUDFeedback.h"
#include "engine/Haptics.h"
#include "engine/InputGuard.h"
#include "engine/MultitouchSource.h"
#include "engine/VrekController.h"
#include "model/Preferences.h"
#include "platform/EventTap.h"
#include "platform/ModifierFlags.h"
#include "platform/PointerAssociation.h"
#include "platform/SleepWake.h"

// Kept apart from the controller so that only programs using the shared instance link the
// shared services and the settings store behind them.

namespace sorrelwick {

namespace {

// Stand-ins for the shared instance before the composition root installs a real controller.
struct NoHUD final : HUDFeedback {
    // Both overrides do nothing, so the fallback controller shows no HUD whatever kind or duration
    // it asks for.
    void show(const HUDKind&, double) override {}
    void hide() override {}
};
// All four glow calls are empty, so tracking, pulses and hiding leave nothing on screen.
struct NoGlow final : GlowFeedback {
    void track(PadEdge, float, Color) override {}
    void end() override {}
    void pulse(GlowSpot, Color, std::optional<float>, double) override {}
    void hideNow() override {}
};
// Ignores the optional argument it is given, so no break feedback ever starts.
struct NoBreak final : BreakFeedback {
    void begin(std::optional<std::int64_t>) override {}
};
// Create returns false for every event list and handler, and attaching and enabling do nothing.
struct NoTap final : EventTap {
    bool create(std::initializer_list<EventType>, Handler) override { return false; }
    void attachToMainLoop() override {}
    void enable() override {}
};
// Reports no modifier bits at all, since 0 has none set.
struct NoModifiers final : ModifierFlags {
    std::uint64_t flagsState() override { return 0; }
};
struct NoSleepWake final : SleepWake {
    void observe(Handler, Handler) override {}
};
// The association request is ignored, so the pointer is never detached; this is how the fallback
// never freezes the pointer.
struct AlwaysAttached final : PointerAssociation {
    void associateMouseAndCursorPosition(bool) override {}
};

} // namespace

template <>
VrekController& Shared<VrekController>::fallback() {
    static NoHUD hud;
    static NoGlow glow;
    static NoBreak eyeBreak;
    static NoTap tap;
    // Declared after the tap it wraps, so the tap is built first and outlives the guard.
    static InputGuard guard(tap);
    static NoModifiers modifiers;
    static NoSleepWake power;
    static AlwaysAttached pointer;
    static VrekController fallback(VrekController::Ports{
        MultitouchSource::shared(), Haptics::shared(), guard, SystemVolume::shared(), Microphone::shared(),
        DisplayBrightness::shared(), KeyboardBacklight::shared(), Permissions::shared(),
        SystemActions::shared(), MediaKeys::shared(), Preferences::shared(), hud, glow, eyeBreak,
        Scheduler::main(), modifiers, power, pointer});
    return fallback;
}

} // namespace sorrelwick
