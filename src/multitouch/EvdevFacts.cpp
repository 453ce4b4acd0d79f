// SPDX-License-Identifier: GPL-3.0-or-later
#include "multitouch/EvdevFacts.h"

#include <algorithm>
#include <cstdlib>
#include <dirent.h>
#include <libevdev/libevdev.h>

namespace sorrelwick::multitouch {
namespace {

// Empty when the device lacks the axis or libevdev gives no info for it; otherwise the advertised
// minimum and maximum.
std::optional<AxisRange> axis(const libevdev* d, unsigned code) {
    if (!libevdev_has_event_code(d, EV_ABS, code)) return std::nullopt;
    const input_absinfo* info = libevdev_get_abs_info(d, code);
    if (!info) return std::nullopt;
    return AxisRange{info->minimum, info->maximum};
}

// 0 stands for both a missing axis and one that has no info.
std::int32_t resolution(const libevdev* d, unsigned code) {
    if (!libevdev_has_event_code(d, EV_ABS, code)) return 0;
    const input_absinfo* info = libevdev_get_abs_info(d, code);
    return info ? info->resolution : 0;
}

// Null strings from libevdev become empty, so the name fields never depend on a null pointer.
std::string text(const char* s) {
    return s ? std::string(s) : std::string();
}

} // namespace

TouchpadFacts evdevFacts(const libevdev* d) {
    TouchpadFacts f;
    f.name = text(libevdev_get_name(d));
    f.phys = text(libevdev_get_phys(d));
    f.uniq = text(libevdev_get_uniq(d));
    f.bus = static_cast<std::uint16_t>(libevdev_get_id_bustype(d));
    f.vendor = static_cast<std::uint16_t>(libevdev_get_id_vendor(d));
    f.product = static_cast<std::uint16_t>(libevdev_get_id_product(d));
    f.version = static_cast<std::uint16_t>(libevdev_get_id_version(d));
    f.hasAbs = libevdev_has_event_type(d, EV_ABS);
    f.toolFinger = libevdev_has_event_code(d, EV_KEY, BTN_TOOL_FINGER);
    f.toolPen = libevdev_has_event_code(d, EV_KEY, BTN_TOOL_PEN);
    f.touchButton = libevdev_has_event_code(d, EV_KEY, BTN_TOUCH);
    f.propDirect = libevdev_has_property(d, INPUT_PROP_DIRECT);
    f.propSemiMultitouch = libevdev_has_property(d, INPUT_PROP_SEMI_MT);
    // Counts only when the device has the force-feedback type together with a rumble or periodic
    // effect.
    f.forceFeedback = libevdev_has_event_type(d, EV_FF) && (libevdev_has_event_code(d, EV_FF, FF_RUMBLE) ||
                                                            libevdev_has_event_code(d, EV_FF, FF_PERIODIC));
    f.x = axis(d, ABS_X);
    f.y = axis(d, ABS_Y);
    f.mtX = axis(d, ABS_MT_POSITION_X);
    f.mtY = axis(d, ABS_MT_POSITION_Y);
    f.mtPressure = axis(d, ABS_MT_PRESSURE);
    f.mtTouchMajor = axis(d, ABS_MT_TOUCH_MAJOR);
    f.mtXResolution = resolution(d, ABS_MT_POSITION_X);
    f.mtYResolution = resolution(d, ABS_MT_POSITION_Y);
    f.xResolution = resolution(d, ABS_X);
    f.yResolution = resolution(d, ABS_Y);
    f.mtTouchMajorResolution = resolution(d, ABS_MT_TOUCH_MAJOR);
    const int slots = libevdev_get_num_slots(d);
    // libevdev reports a negative count for a device without slots, which becomes 0; a larger
    // count is capped at FrameAssembler::maxSlots, so 64 slots become maxSlots and 10 stay 10.
    f.slots = slots > 0 ? std::min(slots, FrameAssembler::maxSlots) : 0;
    return f;
}

// Returns the paths of the eventN entries in the folder, in ascending order of N; a folder that
// cannot be opened gives an empty list.
std::vector<std::string> eventNodes(const std::string& folder) {
    std::vector<std::pair<long, std::string>> nodes;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* e = readdir(dir)) {
            const std::string name = e->d_name;
            // Skips names without the "event" prefix, and the bare "event" that has no number
            // after it.
            if (name.rfind("event", 0) != 0 || name.size() == 5) continue;
            char* end = nullptr;
            const long n = std::strtol(name.c_str() + 5, &end, 10);
            // Keeps a name only when every character after the prefix was parsed, so "event3x" is
            // left out.
            if (*end == '\0') nodes.emplace_back(n, folder + "/" + name);
        }
        closedir(dir);
    }
    // Sorting on the parsed number puts event9 before event10, which a plain text sort would not.
    std::sort(nodes.begin(), nodes.end());
    std::vector<std::string> paths;
    for (auto& node : nodes)
        paths.push_back(std::move(node.second));
    return paths;
}

} // namespace sorrelwick::multitouch
