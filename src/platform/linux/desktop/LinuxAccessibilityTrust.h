// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/AccessibilityTrust.h"

#include <filesystem>
#include <vector>

namespace sorrelwick {

/// On Linux, "trusted" means this process can do what the gestures need: read the touchpads'
/// event devices and write /dev/uinput to post keys and clicks. Touchpads are found by their
/// capability bits in sysfs, which anyone may read. With no touchpad, uinput alone decides.
/// There is no system prompt; the settings are a help page shipped with the app.
class LinuxAccessibilityTrust final : public AccessibilityTrust {
public:
    /// `sysRoot` and `devRoot` are "/sys" and "/dev" (test folders in tests); the help page is the
    /// first of `helpPages` that exists.
    LinuxAccessibilityTrust(std::filesystem::path sysRoot, std::filesystem::path devRoot,
                            std::vector<std::filesystem::path> helpPages);

    bool isProcessTrusted(bool prompt) override;
    std::optional<std::string> settingsLink() override;

    /// The event devices (e.g. "event5") that are touchpads.
    std::vector<std::string> touchpads() const;

    /// Where the help page is: beside the executable in the build tree, then the installed copy.
    static std::vector<std::filesystem::path> defaultHelpPages();
    /// A file URL for an absolute path, percent-encoding what a URL may not hold.
    static std::string fileURL(const std::filesystem::path& path);

private:
    std::filesystem::path sys_, dev_;
    std::vector<std::filesystem::path> helpPages_;
};

} // namespace sorrelwick
