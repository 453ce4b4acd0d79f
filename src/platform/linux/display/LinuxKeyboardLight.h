// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/KeyboardLightClient.h"
#include "platform/linux/bus/LogindSession.h"
#include "platform/linux/bus/UPowerKeyboardLight.h"

#include <filesystem>
#include <string>
#include <vector>

namespace sorrelwick {

/// The keyboard light through the kernel's LED class ("*kbd_backlight*"), written through the
/// login session when the file is not writable; failing that, the power daemon's keyboard light.
/// Keyboards are numbered from 1 in name order. Idle dimming cannot be suspended on Linux.
class LinuxKeyboardLight final : public KeyboardLightClient {
public:
    /// `upower` may be null (no power daemon to ask).
    LinuxKeyboardLight(std::filesystem::path sysRoot, LogindSession& logind, UPowerKeyboardLight* upower);

    bool connect() override;
    bool respondsToSuspendIdleDimming() override { return false; }
    std::optional<std::vector<KeyboardId>> keyboardIds() override;
    float brightness(KeyboardId keyboard) override;
    void setBrightness(float level, KeyboardId keyboard) override;
    void suspendIdleDimming(bool, KeyboardId) override {}

private:
    struct Led {
        std::string name;
        std::filesystem::path folder;
        std::uint64_t max;
    };
    const Led* led(KeyboardId keyboard) const;

    std::filesystem::path root_;
    LogindSession& logind_;
    UPowerKeyboardLight* upower_;
    std::vector<Led> leds_;
    std::int32_t upowerMax_ = 0;
};

} // namespace sorrelwick
