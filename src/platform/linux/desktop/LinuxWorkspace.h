// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Workspace.h"
#include "platform/linux/desktop/DesktopActions.h"

namespace sorrelwick {

/// Files, applications and websites through the desktop's own launchers (gio, xdg-open); screens
/// and the frontmost window from X11.
class LinuxWorkspace final : public Workspace {
public:
    /// How long the URL handler may take to answer before it is taken as accepted. Refusals come
    /// while the opener is still looking for a handler (well under a second); a handler it found
    /// may keep it running as long as the browser, which must not hold the main thread.
    static constexpr double urlHandlerWait = 1.5;

    explicit LinuxWorkspace(DesktopActions& desktop) : desktop_(desktop) {}

    bool fileExists(const std::string& path) override;
    void openApplication(const std::string& path) override;
    bool openURL(const std::string& url) override;
    std::vector<ScreenInfo> screens() override;
    std::optional<ScreenInfo> mainScreen() override;
    std::optional<std::int64_t> frontmostApplication() override;

private:
    DesktopActions& desktop_;
};

} // namespace sorrelwick
