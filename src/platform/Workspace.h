// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/Geometry.h"
#include "platform/ScreenInfo.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sorrelwick {

/// The desktop around us: files, applications, websites, screens and the frontmost application.
class Workspace {
public:
    virtual ~Workspace() = default;

    virtual bool fileExists(const std::string& path) = 0;
    /// Opens the application at `path`; whether the launch succeeds later is not reported.
    virtual void openApplication(const std::string& path) = 0;
    /// Opens an already parsed address; true when the desktop accepted it.
    virtual bool openURL(const std::string& url) = 0;

    /// The screens in the system's order; the first is the primary one.
    virtual std::vector<ScreenInfo> screens() = 0;
    /// The screen holding the focused window or the pointer, when there is one.
    virtual std::optional<ScreenInfo> mainScreen() = 0;
    /// Process id of the frontmost application; 0 when one is frontmost but its id is unknown.
    virtual std::optional<std::int64_t> frontmostApplication() = 0;
};

} // namespace sorrelwick
