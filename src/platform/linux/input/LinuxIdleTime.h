// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/IdleTime.h"

#include <memory>
#include <vector>

namespace sorrelwick {

/// Asks its sources in turn and gives the first answer; no value when none answers.
class LinuxIdleTime final : public IdleTime {
public:
    enum class Source { x11, gnome };

    explicit LinuxIdleTime(std::vector<std::unique_ptr<IdleTime>> sources);

    /// The sources to ask in a session, in order. The X server's counter only sees input that
    /// reaches X windows, so a Wayland session (where XWayland's counter keeps rising while the
    /// user works in native windows) asks GNOME's monitor alone.
    static std::vector<Source> order(const char* sessionType, const char* waylandDisplay);
    /// The sources for this process's session.
    static std::unique_ptr<LinuxIdleTime> forThisSession();

    std::optional<double> secondsSinceLastInput() override;

private:
    std::vector<std::unique_ptr<IdleTime>> sources_;
};

} // namespace sorrelwick
