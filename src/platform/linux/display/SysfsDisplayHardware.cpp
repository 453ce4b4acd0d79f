// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/display/SysfsDisplayHardware.h"

#include "platform/linux/display/SysfsFile.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace sorrelwick {

namespace {

int typeRank(const std::optional<std::string>& type) {
    // Lower rank is preferred: firmware 0, platform 1, raw 2; a missing or other type ranks 3,
    // after all of them.
    static constexpr std::array<std::string_view, 3> order{"firmware", "platform", "raw"};
    for (std::size_t i = 0; i < order.size(); ++i)
        if (type && *type == order[i]) return static_cast<int>(i);
    return static_cast<int>(order.size());
}

} // namespace

SysfsDisplayHardware::SysfsDisplayHardware(std::filesystem::path sysRoot, LogindSession& logind)
    : root_(std::move(sysRoot)), logind_(logind) {}

std::optional<SysfsDisplayHardware::Backlight> SysfsDisplayHardware::backlight() const {
    std::error_code ec;
    std::vector<std::filesystem::path> folders;
    // A missing backlight folder only sets `ec`, leaving the list empty and the result without a
    // value.
    for (const auto& entry : std::filesystem::directory_iterator(root_ / "class" / "backlight", ec))
        folders.push_back(entry.path());
    // Sorted so that, as only a strictly lower rank replaces the best, the first name wins among
    // backlights of one type.
    std::sort(folders.begin(), folders.end());

    std::optional<Backlight> best;
    // The start value is never compared, since the first usable backlight is taken through
    // `!best`.
    int bestRank = 0;
    for (const auto& folder : folders) {
        auto max = sysfs::readUnsigned(folder / "max_brightness");
        // A zero max would be a divisor of zero in getBrightness, so such folders are passed over.
        if (!max || *max == 0) continue;
        int rank = typeRank(sysfs::readText(folder / "type"));
        if (!best || rank < bestRank) {
            best = Backlight{folder.filename().string(), folder, *max};
            bestRank = rank;
        }
    }
    // Nothing is cached: each getter and setter scans again and so follows backlights appearing or
    // going.
    return best;
}

std::optional<std::vector<DisplayId>> SysfsDisplayHardware::onlineDisplays(std::uint32_t capacity) {
    std::vector<DisplayId> ids;
    // A capacity of 0 gives an empty list; otherwise the panel is listed only while a usable
    // backlight exists.
    if (capacity > 0 && backlight()) ids.push_back(panel);
    return ids;
}

bool SysfsDisplayHardware::isBuiltin(DisplayId display) {
    return display == panel && backlight();
}

// Returns 0 and sets `level` on success, -1 with `level` untouched when the id, backlight or value
// is missing.
int SysfsDisplayHardware::getBrightness(DisplayId display, float& level) {
    if (display != panel) return -1;
    auto light = backlight();
    if (!light) return -1;
    auto value = sysfs::readUnsigned(light->folder / "brightness");
    if (!value) return -1;
    // A value above max counts as full: 120 of 100 gives 1.
    level = static_cast<float>(static_cast<double>(std::min(*value, light->max)) /
                               static_cast<double>(light->max));
    return 0;
}

int SysfsDisplayHardware::setBrightness(DisplayId display, float level) {
    if (display != panel) return -1;
    auto light = backlight();
    if (!light) return -1;
    // Plain rounding, so a tiny level may turn the panel fully down: 0.004 with max 100 gives step
    // 0.
    auto steps = sysfs::toSteps(level, light->max);
    switch (sysfs::writeUnsigned(light->folder / "brightness", steps)) {
    case sysfs::WriteResult::written:
        return 0;
    case sysfs::WriteResult::denied:
        // Denied writes are retried through the login session, its answer deciding 0 or -1.
        return logind_.setBrightness("backlight", light->name,
                                     static_cast<std::uint32_t>(std::min<std::uint64_t>(steps, UINT32_MAX)))
                   ? 0
                   : -1;
    case sysfs::WriteResult::failed:
        // A write that failed for another reason is not retried and gives -1.
        break;
    }
    return -1;
}

} // namespace sorrelwick
