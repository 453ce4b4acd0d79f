// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/display/LinuxKeyboardLight.h"

#include "platform/linux/display/SysfsFile.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace sorrelwick {

// Takes `sysRoot` so the LED class is looked up under it; `upower` is kept as given and only asked
// when no LED file is usable.
LinuxKeyboardLight::LinuxKeyboardLight(std::filesystem::path sysRoot, LogindSession& logind,
                                       UPowerKeyboardLight* upower)
    : root_(std::move(sysRoot)), logind_(logind), upower_(upower) {}

bool LinuxKeyboardLight::connect() {
    // Starts from nothing on each call, so a second connect drops LEDs and a power-daemon maximum
    // seen earlier; a missing LED folder only sets `ec` and yields no entries.
    leds_.clear();
    upowerMax_ = 0;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(root_ / "class" / "leds", ec)) {
        auto name = entry.path().filename().string();
        if (name.find("kbd_backlight") == std::string::npos) continue;
        auto max = sysfs::readUnsigned(entry.path() / "max_brightness");
        // LEDs with an unreadable or zero max_brightness are left out, since max is the divisor of
        // every level.
        if (max && *max > 0) leds_.push_back({name, entry.path(), *max});
    }
    // Sorting by name fixes the numbering: keyboard i+1 is the i-th LED in name order.
    std::sort(leds_.begin(), leds_.end(), [](const Led& a, const Led& b) { return a.name < b.name; });
    if (!leds_.empty()) return true;
    // The power daemon is asked only when no LED file qualified; connect succeeds only with a
    // positive maximum from one source or the other.
    if (upower_) upowerMax_ = upower_->maxBrightness().value_or(0);
    return upowerMax_ > 0;
}

std::optional<std::vector<KeyboardId>> LinuxKeyboardLight::keyboardIds() {
    std::vector<KeyboardId> ids;
    // Two LEDs give ids {1, 2}; the power-daemon fallback is always the single keyboard 1.
    for (std::size_t i = 0; i < leds_.size(); ++i)
        ids.push_back(i + 1);
    if (ids.empty() && upowerMax_ > 0) ids.push_back(1);
    return ids;
}

const LinuxKeyboardLight::Led* LinuxKeyboardLight::led(KeyboardId keyboard) const {
    // Id 0 and ids past the list give null, which sends callers on to the power-daemon branch.
    if (keyboard == 0 || keyboard > leds_.size()) return nullptr;
    return &leds_[keyboard - 1];
}

float LinuxKeyboardLight::brightness(KeyboardId keyboard) {
    if (const Led* l = led(keyboard)) {
        auto value = sysfs::readUnsigned(l->folder / "brightness");
        if (!value) return 0;
        // brightness / max, with values above max held at max: 2 of 3 gives about 0.667, 5 of 3
        // gives 1.
        return static_cast<float>(static_cast<double>(std::min(*value, l->max)) /
                                  static_cast<double>(l->max));
    }
    // upowerMax_ is only positive when upower_ was non-null at connect, so the call below has a
    // daemon to ask.
    if (leds_.empty() && upowerMax_ > 0 && keyboard == 1) {
        auto value = upower_->brightness();
        if (!value) return 0;
        return static_cast<float>(std::clamp<double>(*value, 0, upowerMax_) / upowerMax_);
    }
    return 0;
}

void LinuxKeyboardLight::setBrightness(float level, KeyboardId keyboard) {
    if (const Led* l = led(keyboard)) {
        // Lit steps keep any positive level from rounding to dark; the cap fits the 32-bit value
        // the login session takes.
        auto steps = std::min<std::uint64_t>(sysfs::toLitSteps(level, l->max), UINT32_MAX);
        // Only a denied write goes through the login session; a write that fails otherwise is
        // dropped.
        if (sysfs::writeUnsigned(l->folder / "brightness", steps) == sysfs::WriteResult::denied)
            logind_.setBrightness("leds", l->name, static_cast<std::uint32_t>(steps));
        return;
    }
    if (leds_.empty() && upowerMax_ > 0 && keyboard == 1)
        upower_->setBrightness(
            static_cast<std::int32_t>(sysfs::toLitSteps(level, static_cast<std::uint64_t>(upowerMax_))));
}

} // namespace sorrelwick
