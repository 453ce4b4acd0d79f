// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <algorithm>

namespace sorrelwick {

// Screen geometry in the domain's coordinates: origin at the bottom-left of the primary screen,
// y growing upwards, in points. Adapters flip at the boundary (see flippedY).

struct Point {
    double x = 0;
    double y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
    double width = 0;
    double height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

struct Rect {
    Point origin;
    Size size;

    Rect() = default;
    Rect(Point o, Size s) : origin(o), size(s) {}
    Rect(double x, double y, double w, double h) : origin{x, y}, size{w, h} {}

    double minX() const { return origin.x; }
    double minY() const { return origin.y; }
    double maxX() const { return origin.x + size.width; }
    double maxY() const { return origin.y + size.height; }
    double midX() const { return origin.x + size.width / 2; }
    double midY() const { return origin.y + size.height / 2; }
    double width() const { return size.width; }
    double height() const { return size.height; }
    bool isEmpty() const { return size.width <= 0 || size.height <= 0; }

    /// Half-open on the far edges, like the platform's point-in-rect test.
    bool contains(Point p) const { return p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY(); }

    friend bool operator==(const Rect&, const Rect&) = default;
};

/// Converts a rectangle between bottom-left (domain) and top-left (Qt, X11) origin within a
/// primary screen of the given height. The conversion is its own inverse.
inline Rect flippedY(const Rect& r, double primaryHeight) {
    return Rect(r.origin.x, primaryHeight - r.origin.y - r.size.height, r.size.width, r.size.height);
}

} // namespace sorrelwick
