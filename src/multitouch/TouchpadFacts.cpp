// SPDX-License-Identifier: GPL-3.0-or-later
#include "multitouch/TouchpadFacts.h"

#include "multitouch/PalmThresholds.h"

#include <linux/input.h>

namespace sorrelwick::multitouch {

bool isTouchpad(const TouchpadFacts& f) {
    // Either the multitouch pair or the legacy pair must be complete; mtX with only a legacy y
    // does not count.
    const bool axes = (f.mtX && f.mtY) || (f.x && f.y);
    return f.hasAbs && f.toolFinger && !f.toolPen && !f.propDirect && axes;
}

bool isBuiltIn(const TouchpadFacts& f) {
    // udev's answer wins when present; otherwise USB and Bluetooth pads are external and a pad on
    // any other bus is built in.
    if (f.integratedByUdev) return *f.integratedByUdev;
    return f.bus != BUS_USB && f.bus != BUS_BLUETOOTH;
}

PadLayout padLayout(const TouchpadFacts& f) {
    PadLayout layout;
    // Slotted needs slots, both multitouch axes and no semi-multitouch property; otherwise the
    // legacy axes are preferred, then the multitouch ones, then an empty range.
    const bool slotted = f.slots > 0 && f.mtX && f.mtY && !f.propSemiMultitouch;
    std::int32_t xPerMm = 0, yPerMm = 0;
    if (slotted) {
        layout.x = *f.mtX;
        layout.y = *f.mtY;
        layout.slots = f.slots;
        xPerMm = f.mtXResolution;
        yPerMm = f.mtYResolution;
    } else {
        layout.x = f.x ? *f.x : f.mtX.value_or(AxisRange{});
        layout.y = f.y ? *f.y : f.mtY.value_or(AxisRange{});
        xPerMm = f.x ? f.xResolution : f.mtXResolution;
        yPerMm = f.y ? f.yResolution : f.mtYResolution;
    }
    layout.rim = padRim(layout.x, xPerMm, layout.y, yPerMm);
    layout.semiMultitouch = f.propSemiMultitouch;
    layout.touchButton = f.touchButton;
    // Set when the pad is not slotted and lacks a legacy x/y pair, so its pointer position must
    // come from the multitouch axes.
    layout.pointerFromSlots = !slotted && !(f.x && f.y) && f.mtX && f.mtY;
    // Palm and thumb limits are worked out only for slotted pads; others keep the default limits.
    if (slotted) layout.limits = contactLimits(f);
    return layout;
}

std::uint64_t stableDeviceID(const TouchpadFacts& f) {
    // The 64-bit FNV-1a offset basis, with its prime below.
    std::uint64_t h = 0xcbf29ce484222325ull; // FNV-1a
    auto mix = [&h](std::string_view bytes) {
        for (unsigned char c : bytes) {
            h ^= c;
            h *= 0x100000001b3ull;
        }
        // A 0xff byte closes each field, so name "ab" with phys "c" hashes differently from "a"
        // with "bc".
        h ^= 0xff;
        h *= 0x100000001b3ull;
    };
    mix(std::to_string(f.bus) + ":" + std::to_string(f.vendor) + ":" + std::to_string(f.product));
    mix(f.name);
    mix(f.phys);
    mix(f.uniq);
    // A hash of 0 is remapped to 1, which keeps the ID nonzero.
    return h == 0 ? 1 : h;
}

namespace {

std::optional<std::string_view> udevValue(std::string_view record, std::string_view name) {
    while (!record.empty()) {
        const auto end = record.find('\n');
        std::string_view line = record.substr(0, end);
        record = end == std::string_view::npos ? std::string_view{} : record.substr(end + 1);
        // The name must be followed directly by '=', so asking for ID_INPUT_TOUCHPAD does not
        // match an ID_INPUT_TOUCHPAD_INTEGRATION line; the first match wins.
        if (line.starts_with("E:") && line.substr(2).starts_with(name) && line.size() > 2 + name.size() &&
            line[2 + name.size()] == '=')
            return line.substr(3 + name.size());
    }
    return std::nullopt;
}

} // namespace

bool touchpadFromUdevRecord(std::string_view record) {
    // An absent key gives nullopt, which compares unequal to "1".
    return udevValue(record, "ID_INPUT_TOUCHPAD") == "1";
}

std::optional<bool> integrationFromUdevRecord(std::string_view record) {
    const auto value = udevValue(record, "ID_INPUT_TOUCHPAD_INTEGRATION");
    if (value == "internal") return true;
    if (value == "external") return false;
    // Any other value, or none, gives no answer, leaving isBuiltIn to judge by the bus.
    return std::nullopt;
}

} // namespace sorrelwick::multitouch
