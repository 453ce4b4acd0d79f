// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "actions/GestureAction.h"
#include "actions/SlideTarget.h"
#include "recogniser/EdgeVocabulary.h"
#include "settings/Binding.h"
#include "settings/PadZone.h"
#include "settings/ZoneInfo.h"

namespace sorrelwick {

class Preferences;

// The settings model sits below the settings window, so the zone operations on the settings
// object are free functions here rather than members of Preferences. Nothing is cached: every
// description and every binding read comes from the settings' current map, and every write
// assigns a changed copy of the whole map, which persists it and announces the change.

/// The zone's description under the current map.
ZoneInfo info(const Preferences& preferences, PadZone zone);

/// The zone's on/off switch: reads its description's `isOn`; writing true installs the zone's
/// standard actions, false clears them, one whole-map assignment per field changed.
Binding<bool> isOnBinding(Preferences& preferences, PadZone zone);

/// The slide edge's target.
Binding<SlideTarget> slideBinding(Preferences& preferences, SlideEdge edge);

/// The corner's double-tap (or, with `triple`, triple-tap) action.
Binding<GestureAction> cornerBinding(Preferences& preferences, Corner corner, bool triple);

/// The edge's swipe-in action.
Binding<GestureAction> swipeInBinding(Preferences& preferences, PadEdge edge);

} // namespace sorrelwick
