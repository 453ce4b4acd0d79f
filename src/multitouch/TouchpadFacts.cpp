#include "multitouch/TouchpadFacts.h"

#include <linux/input.h>

namespace sorrelwick::multitouch {

bool isTouchpad(const TouchpadFacts& f) {
    const bool axes = (f.mtX && f.mtY) || (f.x && f.y);
    return f.hasAbs && f.toolFinger && !f.toolPen && !f.propDirect && axes;
}

bool isBuiltIn(const TouchpadFacts& f) {
    if (f.integratedByUdev) return *f.integratedByUdev;
    return f.bus != BUS_USB && f.bus != BUS_BLUETOOTH;
}

PadLayout padLayout(const TouchpadFacts& f) {
    PadLayout layout;
    const bool slotted = f.slots > 0 && f.mtX && f.mtY && !f.propSemiMultitouch;
    if (slotted) {
        layout.x = *f.mtX;
        layout.y = *f.mtY;
        layout.slots = f.slots;
    } else {
        layout.x = f.x ? *f.x : f.mtX.value_or(AxisRange{});
        layout.y = f.y ? *f.y : f.mtY.value_or(AxisRange{});
    }
    layout.semiMultitouch = f.propSemiMultitouch;
    return layout;
}

std::uint64_t stableDeviceID(const TouchpadFacts& f) {
    std::uint64_t h = 0xcbf29ce484222325ull; // FNV-1a
    auto mix = [&h](std::string_view bytes) {
        for (unsigned char c : bytes) {
            h ^= c;
            h *= 0x100000001b3ull;
        }
        h ^= 0xff;
        h *= 0x100000001b3ull;
    };
    mix(std::to_string(f.bus) + ":" + std::to_string(f.vendor) + ":" + std::to_string(f.product));
    mix(f.name);
    mix(f.phys);
    mix(f.uniq);
    return h == 0 ? 1 : h;
}

std::optional<bool> integrationFromUdevRecord(std::string_view record) {
    constexpr std::string_view key = "E:ID_INPUT_TOUCHPAD_INTEGRATION=";
    while (!record.empty()) {
        const auto end = record.find('\n');
        std::string_view line = record.substr(0, end);
        record = end == std::string_view::npos ? std::string_view{} : record.substr(end + 1);
        if (!line.starts_with(key)) continue;
        line.remove_prefix(key.size());
        if (line == "internal") return true;
        if (line == "external") return false;
    }
    return std::nullopt;
}

} // namespace sorrelwick::multitouch
