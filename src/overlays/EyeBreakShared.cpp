// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/Preferences.h"
#include "overlays/BreakWindowSurface.h"
#include "overlays/EyeBreak.h"
#include "platform/IdleTime.h"
#include "platform/Screens.h"

// Kept apart so that only programs using the shared instance link the shared settings.

namespace sorrelwick {

namespace {

/// Reads the installed idle-time source, so the fallback instance follows what the root installs.
struct InstalledIdleTime final : IdleTime {
    std::optional<double> secondsSinceLastInput() override { return EyeBreak::idleSeconds(); }
};

} // namespace

template <>
EyeBreak& Shared<EyeBreak>::fallback() {
    struct NoScreens final : Screens, BreakWindowFactory {
        std::vector<ScreenInfo> screens() override { return {}; }
        std::optional<ScreenInfo> mainScreen() override { return std::nullopt; }
        Point mouseLocation() override { return {}; }
        std::unique_ptr<BreakWindowSurface> make(const Rect&, bool) override { return nullptr; }
    };
    static InstalledIdleTime idle;
    static NoScreens none;
    static EyeBreak fallback(EyeBreak::Ports{Preferences::shared(), idle, Scheduler::main(), none, none});
    return fallback;
}

} // namespace sorrelwick
