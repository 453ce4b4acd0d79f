// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "diagnostics/SelfTest.h"

#include <functional>
#include <vector>

namespace sorrelwick {

class DefaultsStore;
class Preferences;

/// Where the settings checks of the self-test read from. Each is asked only when a check needs
/// it, so the settings object is created (when nothing created it before) by the check that
/// reads it.
struct SettingsCheckSources {
    std::function<const DefaultsStore&()> store;
    std::function<const Preferences&()> preferences;
    std::function<double()> idleSeconds;

    /// The user's own: the standard store, the shared settings object, EyeBreak's idle time.
    static SettingsCheckSources standard();
};

/// The checks that follow the recogniser checks: the sliders preset has no taps, the idle
/// time can be read, and the user's break lengths and usage-count choice are sound.
std::vector<SelfTest::Check> settingsChecks(SettingsCheckSources sources);

} // namespace sorrelwick
