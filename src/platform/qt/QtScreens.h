// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Screens.h"

namespace sorrelwick {

/// The application's screens and the pointer, from Qt, in the domain's coordinates. The primary
/// screen comes first; the main screen is the one holding the focused window, else the primary.
class QtScreens final : public Screens {
public:
    std::vector<ScreenInfo> screens() override;
    std::optional<ScreenInfo> mainScreen() override;
    Point mouseLocation() override;
};

} // namespace sorrelwick
