// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/DisplayHardware.h"
#include "platform/linux/bus/LogindSession.h"

#include <filesystem>
#include <string>

namespace sorrelwick {

/// The built-in panel through the kernel's backlight class: a usable backlight is what makes a
/// display built-in. The level is brightness / max_brightness. Writes go to the file when this
/// process may write it, else through the login session.
class SysfsDisplayHardware final : public DisplayHardware {
public:
    /// The id the built-in panel is listed under.
    static constexpr DisplayId panel = 1;

    /// `sysRoot` is where sysfs is mounted ("/sys"; a test folder in tests).
    SysfsDisplayHardware(std::filesystem::path sysRoot, LogindSession& logind);

    std::optional<std::vector<DisplayId>> onlineDisplays(std::uint32_t capacity) override;
    bool isBuiltin(DisplayId display) override;
    bool hasBrightnessGetter() override { return true; }
    bool hasBrightnessSetter() override { return true; }
    int getBrightness(DisplayId display, float& level) override;
    int setBrightness(DisplayId display, float level) override;

    struct Backlight {
        std::string name;
        std::filesystem::path folder;
        std::uint64_t max = 0;
    };
    /// The preferred backlight now (firmware, then platform, then raw; by name within a type);
    /// ones without a usable max_brightness are skipped.
    std::optional<Backlight> backlight() const;

private:
    std::filesystem::path root_;
    LogindSession& logind_;
};

} // namespace sorrelwick
