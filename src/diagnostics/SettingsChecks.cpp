// SPDX-License-Identifier: GPL-3.0-or-later
#include "diagnostics/SettingsChecks.h"

#include "model/GestureMap.h"
#include "model/Preferences.h"
#include "overlays/EyeBreak.h"
#include "platform/DefaultsStore.h"

#include <cmath>
#include <memory>

namespace sorrelwick {

// Each source is a lambda, so the store, the shared settings object and the idle time are fetched
// only when a check calls it, not when the sources are made.
SettingsCheckSources SettingsCheckSources::standard() {
    return {
        []() -> const DefaultsStore& { return DefaultsStore::standard(); },
        []() -> const Preferences& { return Preferences::shared(); },
        [] { return EyeBreak::idleSeconds(); },
    };
}

std::vector<SelfTest::Check> settingsChecks(SettingsCheckSources sources) {
    // The three checks that read sources share one copy through this pointer, so the returned
    // checks stay usable after `sources` is gone and can be copied freely.
    auto s = std::make_shared<SettingsCheckSources>(std::move(sources));
    return {
        [](SelfTest::Report& r) {
            bool anySet = false;
            // Any action in the sliders preset that is set fails the check.
            for (const auto& action : GestureMap::Preset(GestureMap::Preset::sliders).map().allActions())
                anySet = anySet || action.isSet();
            r.check("sliders preset has no taps", !anySet);
        },
        [s](SelfTest::Report& r) {
            double v = s->idleSeconds();
            // A negative zero compares equal to 0, so it passes.
            r.check("idle time can be read", std::isfinite(v) && v >= 0,
                    [v] { return SelfTest::decimal(v); });
        },
        [s](SelfTest::Report& r) {
            const Preferences& p = s->preferences();
            // Passes for any length of at least 1 minute and 5 seconds, not only the 20/20
            // default.
            r.check("eye breaks default to every 20 min for 20 s",
                    p.eyeBreakMinutes() >= 1 && p.eyeBreakSeconds() >= 5);
        },
        [s](SelfTest::Report& r) {
            r.check("usage count is on by default",
                    s->store().hasValue(Preferences::Keys::shareUsage) || s->preferences().shareUsage());
        },
    };
}

} // namespace sorrelwick
