// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/Signal.h"
#include "model/AppearanceMode.h"

#include <QPalette>

namespace sorrelwick {

/// The whole application's colours for an appearance: the desktop's own palette (as the platform
/// theme gave it at start), or a fixed light or dark one.
class AppearancePalette {
public:
    AppearancePalette() = delete;

    /// Remembers the desktop's palette; call once, after the application object exists and
    /// before any `apply`.
    static void rememberSystemPalette();
    static QPalette palette(AppearanceMode mode);
    static void apply(AppearanceMode mode);
    /// Fires after `apply` has set the application's palette.
    static Signal<>& applied();

    static QPalette light();
    static QPalette dark();
};

} // namespace sorrelwick
