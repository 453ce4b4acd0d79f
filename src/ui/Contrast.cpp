// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/Contrast.h"

#include <algorithm>
#include <cmath>

namespace sorrelwick::contrast {

namespace {

double linear(double channel) {
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

double luminance(const QColor& c) {
    return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
}

QColor mix(const QColor& from, const QColor& to, double t) {
    const auto at = [t](float a, float b) { return static_cast<float>(a + (b - a) * t); };
    return QColor::fromRgbF(at(from.redF(), to.redF()), at(from.greenF(), to.greenF()),
                            at(from.blueF(), to.blueF()));
}

} // namespace

double ratio(const QColor& a, const QColor& b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor over(const QColor& top, const QColor& ground) {
    return mix(ground, top, top.alphaF());
}

QColor readable(const QColor& accent, const QColor& ground, double needed) {
    // A little to spare: the screen rounds each channel to 8 bits, and a ground is mixed from
    // translucent fills.
    needed += 0.05;
    const QColor opaque = accent.toRgb();
    const QColor start = QColor::fromRgbF(opaque.redF(), opaque.greenF(), opaque.blueF());
    if (ratio(start, ground) >= needed) return start;
    const QColor black(Qt::black), white(Qt::white);
    const QColor toward = ratio(black, ground) >= ratio(white, ground) ? black : white;
    // The ratio grows steadily on the way toward the end that stands out more: halve the step.
    double low = 0, high = 1;
    for (int i = 0; i < 24; ++i) {
        const double middle = (low + high) / 2;
        (ratio(mix(start, toward, middle), ground) >= needed ? high : low) = middle;
    }
    return mix(start, toward, high);
}

} // namespace sorrelwick::contrast
