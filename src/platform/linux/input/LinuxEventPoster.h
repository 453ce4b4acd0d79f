// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/EventPoster.h"
#include "platform/linux/bus/MprisClient.h"
#include "platform/linux/desktop/DesktopActions.h"
#include "platform/linux/input/KeyRouter.h"

namespace sorrelwick {

/// Posts the domain's events on Linux: keys and the middle click on the key sink (uinput or
/// XTest), combinations that mean a system action through the desktop, media keys as Linux
/// media keys or, without uinput, as MPRIS calls.
class LinuxEventPoster final : public EventPoster {
public:
    /// Without a layout, shortcuts that stand for a character are posted by key position.
    LinuxEventPoster(Scheduler& scheduler, KeySink* sink, DesktopActions& desktop,
                     MprisClient mpris = MprisClient(), KeyLayout* layout = nullptr);

    void postKey(std::uint16_t keyCode, bool down, std::uint64_t flags) override;
    void postRecordedKey(std::uint16_t keyCode, bool down, std::uint64_t flags) override;
    Point pointerLocation() override;
    void postMouse(std::uint32_t type, Point location, std::uint32_t button) override;
    void postSystemDefined(const SystemDefinedEvent& event) override;

private:
    KeySink* sink_;
    DesktopActions& desktop_;
    MprisClient mpris_;
    KeyRouter router_;
};

} // namespace sorrelwick
