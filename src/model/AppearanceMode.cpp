// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/AppearanceMode.h"

#include "model/PreferencesEffects.h"

namespace sorrelwick {

// Compile-time checks that fromRaw matches raw strings exactly: the case of the letters counts.
static_assert(AppearanceMode::fromRaw("dark") == AppearanceMode::dark);
static_assert(!AppearanceMode::fromRaw("Dark"));

// Hands the mode to the installed PreferencesEffects; this type holds no appearance state of its
// own.
void AppearanceMode::apply() const {
    PreferencesEffects::installed().applyAppearance(*this);
}

} // namespace sorrelwick
