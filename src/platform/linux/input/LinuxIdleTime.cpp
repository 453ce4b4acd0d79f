// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/input/LinuxIdleTime.h"

#include "platform/linux/bus/MutterIdleTime.h"
#include "platform/linux/x11/XScreenSaverIdleTime.h"

#include <cstdlib>
#include <string_view>

namespace sorrelwick {

LinuxIdleTime::LinuxIdleTime(std::vector<std::unique_ptr<IdleTime>> sources) : sources_(std::move(sources)) {}

// A null sessionType with WAYLAND_DISPLAY set to a non-empty name counts as Wayland, but a session
// type of "x11" overrides WAYLAND_DISPLAY and asks X11 first, then GNOME.
std::vector<LinuxIdleTime::Source> LinuxIdleTime::order(const char* sessionType, const char* waylandDisplay) {
    bool wayland =
        (sessionType && std::string_view(sessionType) == "wayland") ||
        (waylandDisplay && *waylandDisplay && !(sessionType && std::string_view(sessionType) == "x11"));
    if (wayland) return {Source::gnome};
    return {Source::x11, Source::gnome};
}

std::unique_ptr<LinuxIdleTime> LinuxIdleTime::forThisSession() {
    std::vector<std::unique_ptr<IdleTime>> sources;
    // The environment is read once here; a change later in the process is not seen.
    for (Source s : order(std::getenv("XDG_SESSION_TYPE"), std::getenv("WAYLAND_DISPLAY"))) {
        if (s == Source::x11)
            sources.push_back(std::make_unique<XScreenSaverIdleTime>());
        else
            sources.push_back(std::make_unique<MutterIdleTime>());
    }
    return std::make_unique<LinuxIdleTime>(std::move(sources));
}

std::optional<double> LinuxIdleTime::secondsSinceLastInput() {
    // The first source with any value wins, even 0, so a later source is asked only when earlier
    // ones give nothing.
    for (auto& source : sources_)
        if (auto seconds = source->secondsSinceLastInput()) return seconds;
    return std::nullopt;
}

} // namespace sorrelwick
