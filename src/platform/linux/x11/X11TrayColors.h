// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/TrayColors.h"

#include <memory>
#include <string>

namespace sorrelwick {

/// The XEmbed system tray's colours: the manager's `_NET_SYSTEM_TRAY_COLORS` hint and the
/// pixels of the panel around the icon. Keeps one X connection of its own, whose descriptor
/// reports new tray managers, changes of the hint, and the followed icon window being
/// reparented (embedded), mapped, moved or resized, or any window holding it moving.
class X11TrayColors final : public TrayColors {
public:
    /// None when the X server cannot be reached. An empty name means $DISPLAY.
    static std::unique_ptr<X11TrayColors> open(const std::string& displayName = {});
    ~X11TrayColors() override;

    TrayColorHint around(int x, int y, int width, int height) override;
    void follow(std::uint64_t iconWindow) override;
    int changeDescriptor() const override;
    bool takeChanges() override;

    /// The foreground of a `_NET_SYSTEM_TRAY_COLORS` value (12 cardinals of 16-bit channels:
    /// foreground, error, warning, success); none when it is too short.
    static std::optional<Color> foregroundOf(const long* values, unsigned long count);

private:
    struct Connection;
    explicit X11TrayColors(std::unique_ptr<Connection> c);
    void watchManager();
    /// Listens to the icon window and every window holding it, up to the root.
    void watchIcon();
    /// Asks for the events this object wants of `w` (none once it is neither the manager nor
    /// holds the icon).
    void listenTo(unsigned long w);

    std::unique_ptr<Connection> c_;
};

} // namespace sorrelwick
