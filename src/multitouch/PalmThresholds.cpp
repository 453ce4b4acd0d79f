// SPDX-License-Identifier: GPL-3.0-or-later
#include "multitouch/PalmThresholds.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace sorrelwick::multitouch {

namespace {

// Rows from libinput's device quirks (/usr/share/libinput/*.quirks, libinput 1.22: the
// AttrPalmPressureThreshold, AttrPalmSizeThreshold, AttrThumbPressureThreshold and
// AttrThumbSizeThreshold of the sections that match on bus, vendor and product alone; sections that
// match on DMI strings are left out, as the module does not read them). Values are in the pad's
// units; the first row that matches wins, so a model comes before its vendor.
constexpr std::array<KnownPad, 10> pads{{
    // 50-system-apple: Magic Trackpad v1 (2010), Bluetooth.
    {BUS_BLUETOOTH, 0x05ac, 0x030e, 0, 900, 0, 700},
    // 50-system-apple: Magic Trackpad v2 (2015), under both of Apple's vendor ids.
    {0, 0x05ac, 0x0265, 190, 900, 0, 800},
    {0, 0x004c, 0x0265, 190, 900, 0, 800},
    // 50-system-apple: USB laptop pads, MacBookPro5,5 and MacBookPro11,2; then any other USB pad.
    {BUS_USB, 0x05ac, 0x0237, 0, 1000, 0, 0},
    {BUS_USB, 0x05ac, 0x0262, 0, 1600, 0, 0},
    {BUS_USB, 0x05ac, 0, 0, 800, 0, 0},
    // 50-system-apple: SPI laptop pads.
    {BUS_SPI, 0x05ac, 0, 0, 1600, 0, 0},
    // 30-vendor-alps: I2C pads.
    {BUS_I2C, 0x0488, 0, 180, 0, 0, 0},
    // 30-vendor-microsoft: Surface Laptop Studio.
    {0, 0x045e, 0x09af, 500, 0, 0, 0},
    // 30-vendor-logitech: Wireless Touchpad.
    {BUS_USB, 0x046d, 0x4011, 400, 0, 0, 0},
}};

// libinput's palm pressure for a pad without a quirk is 130, set well above what a moving finger
// presses; that number is on the common 0..255 pressure range, so here it is that share of the pad's
// own range.
constexpr double defaultPalmPressureShare = 130.0 / 255.0;

// libinput sets no palm or thumb size without a quirk. Ours, for pads whose touch size has a
// resolution: a fingertip's contact is 8..12 mm long, a thumb laid flat 15..20 mm, and 21.2 mm is
// the palm width of ChromeOS's touchpad gesture library.
constexpr double defaultPalmSizeMm = 21.2;
constexpr double defaultThumbSizeMm = 15.0;

// A thumb rests in the bottom quarter: the recogniser's widest bottom band (0.25 of the pad's height).
constexpr double thumbBand = 0.25;

bool matches(const KnownPad& row, const TouchpadFacts& f) {
    return (row.bus == 0 || row.bus == f.bus) && row.vendor == f.vendor &&
           (row.product == 0 || row.product == f.product);
}

std::int32_t orNone(std::int32_t value) {
    return value > 0 ? value : ContactLimits::none;
}

std::int32_t millimetres(double mm, std::int32_t unitsPerMm) {
    return unitsPerMm > 0 ? static_cast<std::int32_t>(std::lround(mm * unitsPerMm)) : ContactLimits::none;
}

} // namespace

std::span<const KnownPad> knownPads() {
    return pads;
}

ContactLimits contactLimits(const TouchpadFacts& f) {
    ContactLimits limits;
    const KnownPad* row = nullptr;
    for (const KnownPad& p : pads)
        if (!row && matches(p, f)) row = &p;

    if (f.mtPressure && f.mtPressure->maximum > f.mtPressure->minimum) {
        const double span = static_cast<double>(f.mtPressure->maximum) - f.mtPressure->minimum;
        limits.palmPressure =
            static_cast<std::int32_t>(std::lround(f.mtPressure->minimum + span * defaultPalmPressureShare));
        if (row && row->palmPressure > 0) limits.palmPressure = row->palmPressure;
        if (row) limits.thumbPressure = orNone(row->thumbPressure);
    }
    if (f.mtTouchMajor && f.mtTouchMajor->maximum > f.mtTouchMajor->minimum) {
        // Touch size without a resolution of its own is in the units of the position axes.
        const std::int32_t perMm = f.mtTouchMajorResolution > 0 ? f.mtTouchMajorResolution : f.mtXResolution;
        limits.palmSize = millimetres(defaultPalmSizeMm, perMm);
        limits.thumbSize = millimetres(defaultThumbSizeMm, perMm);
        if (row && row->palmSize > 0) limits.palmSize = row->palmSize;
        if (row && row->thumbSize > 0) limits.thumbSize = row->thumbSize;
    }
    if (limits.thumbSize != ContactLimits::none || limits.thumbPressure != ContactLimits::none) {
        const bool slotted = f.slots > 0 && f.mtY && !f.propSemiMultitouch;
        const AxisRange y = slotted ? *f.mtY : f.y.value_or(f.mtY.value_or(AxisRange{}));
        if (y.maximum > y.minimum)
            limits.thumbFromY = static_cast<std::int32_t>(
                std::lround(y.maximum - (static_cast<double>(y.maximum) - y.minimum) * thumbBand));
    }
    return limits;
}

PadRim padRim(AxisRange x, std::int32_t xPerMm, AxisRange y, std::int32_t yPerMm) {
    // Without a resolution, only the border value itself and its slack are the rim.
    auto reach = [](std::int32_t perMm) {
        return std::max(ContactClassifier::pinSlack, static_cast<std::int32_t>(std::lround(
                                                         ContactClassifier::rimReach * std::max(perMm, 0))));
    };
    PadRim rim;
    if (x.maximum > x.minimum) {
        rim.left = x.minimum + reach(xPerMm);
        rim.right = x.maximum - reach(xPerMm);
    }
    if (y.maximum > y.minimum) {
        rim.top = y.minimum + reach(yPerMm);
        rim.bottom = y.maximum - reach(yPerMm);
    }
    return rim;
}

} // namespace sorrelwick::multitouch
