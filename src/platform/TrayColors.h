// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/Color.h"

#include <cstdint>
#include <optional>

namespace sorrelwick {

/// What the desktop's tray says about the colours around an icon.
struct TrayColorHint {
    /// The colour the tray asks icons to draw in, when it says.
    std::optional<Color> foreground;
    /// The tray's own colour around the icon, when it can be seen.
    std::optional<Color> background;
};

/// The desktop's tray, as far as the icon's colour goes.
class TrayColors {
public:
    virtual ~TrayColors() = default;
    /// The hint for an icon at (x, y) of `width` × `height` screen pixels, top-left origin.
    virtual TrayColorHint around(int x, int y, int width, int height) = 0;
    /// Follows the icon's own window (its native id; 0 follows none): from now on the tray
    /// embedding it, and moving or resizing it or the windows that hold it, count as changes.
    virtual void follow(std::uint64_t iconWindow) = 0;
    /// A descriptor that becomes readable when the tray may have changed; -1 when there is none.
    virtual int changeDescriptor() const = 0;
    /// Reads what has arrived; true when a tray came or went, changed its hint, or embedded,
    /// moved or resized the followed icon.
    virtual bool takeChanges() = 0;
};

} // namespace sorrelwick
