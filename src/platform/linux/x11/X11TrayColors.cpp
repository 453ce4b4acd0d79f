// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/x11/X11TrayColors.h"

#include "platform/linux/x11/X11Desktop.h"
#include "platform/linux/x11/XConnectionLoss.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <bit>
#include <string>
#include <vector>

namespace sorrelwick {

namespace {

/// A channel of a pixel under `mask`, as 0...1.
double channel(unsigned long pixel, unsigned long mask) {
    if (mask == 0) return 0;
    const int shift = std::countr_zero(mask);
    const unsigned long max = mask >> shift;
    return static_cast<double>((pixel & mask) >> shift) / static_cast<double>(max);
}

double luma(const Color& c) {
    return 0.2126 * c.red + 0.7152 * c.green + 0.0722 * c.blue;
}

} // namespace

struct X11TrayColors::Connection {
    Display* d = nullptr;
    Atom selection = None;
    Atom manager = None;
    Atom colors = None;
    ::Window owner = None;
    ::Window icon = None;
    /// The icon window and the windows holding it, innermost first.
    std::vector<::Window> holders;

    ~Connection() {
        if (d) XCloseDisplay(d);
    }
    ::Window root() const { return DefaultRootWindow(d); }
};

std::unique_ptr<X11TrayColors> X11TrayColors::open(const std::string& displayName) {
    ignoreX11Errors();
    auto c = std::make_unique<Connection>();
    c->d = XOpenDisplay(displayName.empty() ? nullptr : displayName.c_str());
    if (!c->d) return nullptr;
    // Closed in a destructor, possibly after the server has gone: that must come back too.
    XConnectionLoss::watch(c->d);
    const std::string selection = "_NET_SYSTEM_TRAY_S" + std::to_string(DefaultScreen(c->d));
    c->selection = XInternAtom(c->d, selection.c_str(), False);
    c->manager = XInternAtom(c->d, "MANAGER", False);
    c->colors = XInternAtom(c->d, "_NET_SYSTEM_TRAY_COLORS", False);
    // A new tray announces itself with a MANAGER message to the root window.
    XSelectInput(c->d, c->root(), StructureNotifyMask);
    std::unique_ptr<X11TrayColors> tray(new X11TrayColors(std::move(c)));
    tray->watchManager();
    return tray;
}

X11TrayColors::X11TrayColors(std::unique_ptr<Connection> c) : c_(std::move(c)) {}
X11TrayColors::~X11TrayColors() = default;

void X11TrayColors::watchManager() {
    XGrabServer(c_->d);
    c_->owner = XGetSelectionOwner(c_->d, c_->selection);
    if (c_->owner != None) listenTo(c_->owner);
    XUngrabServer(c_->d);
    XFlush(c_->d);
}

void X11TrayColors::listenTo(unsigned long w) {
    long mask = NoEventMask;
    if (w == c_->owner) mask |= StructureNotifyMask | PropertyChangeMask;
    if (std::find(c_->holders.begin(), c_->holders.end(), w) != c_->holders.end())
        mask |= StructureNotifyMask;
    XSelectInput(c_->d, w, mask);
}

void X11TrayColors::follow(std::uint64_t iconWindow) {
    c_->icon = static_cast<::Window>(iconWindow);
    watchIcon();
}

void X11TrayColors::watchIcon() {
    const std::vector<::Window> before = std::move(c_->holders);
    c_->holders.clear();
    // Each window is listened to before its parent is asked for, so a tray that moves the icon
    // meanwhile is still heard. A tray nests it a level or two deep; the bound guards a cycle.
    for (::Window w = c_->icon; w != None && w != c_->root() && c_->holders.size() < 16;) {
        c_->holders.push_back(w);
        listenTo(w);
        ::Window rootReturn = None, parent = None, *children = nullptr;
        unsigned n = 0;
        if (!XQueryTree(c_->d, w, &rootReturn, &parent, &children, &n)) break;
        if (children) XFree(children);
        w = parent;
    }
    for (::Window w : before)
        if (std::find(c_->holders.begin(), c_->holders.end(), w) == c_->holders.end()) listenTo(w);
    XFlush(c_->d);
}

std::optional<Color> X11TrayColors::foregroundOf(const long* values, unsigned long count) {
    if (!values || count < 3) return std::nullopt;
    auto part = [](long v) { return static_cast<double>(std::clamp(v, 0L, 65535L)) / 65535.0; };
    return Color{part(values[0]), part(values[1]), part(values[2]), 1};
}

TrayColorHint X11TrayColors::around(int x, int y, int width, int height) {
    TrayColorHint hint;
    Display* d = c_->d;
    if (c_->owner != None) {
        Atom type;
        int format;
        unsigned long count, after;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(d, c_->owner, c_->colors, 0, 12, False, XA_CARDINAL, &type, &format, &count,
                               &after, &data) == Success &&
            data) {
            if (format == 32) hint.foreground = foregroundOf(reinterpret_cast<long*>(data), count);
            XFree(data);
        }
    }

    // The panel around the icon: a ring a few pixels wide, read from the top-level window under
    // the icon (a compositor keeps windows out of the root's own picture), else from the root.
    constexpr int ring = 3;
    ::Window source = c_->root();
    int originX = 0, originY = 0, sourceW = DisplayWidth(d, DefaultScreen(d)),
        sourceH = DisplayHeight(d, DefaultScreen(d));
    ::Window rootReturn, parent, *children = nullptr;
    unsigned n = 0;
    if (XQueryTree(d, c_->root(), &rootReturn, &parent, &children, &n)) {
        const int cx = x + width / 2, cy = y + height / 2;
        for (unsigned i = n; i-- > 0;) { // topmost first
            XWindowAttributes a;
            if (!XGetWindowAttributes(d, children[i], &a) || a.map_state != IsViewable ||
                a.c_class != InputOutput)
                continue;
            if (cx < a.x || cy < a.y || cx >= a.x + a.width || cy >= a.y + a.height) continue;
            source = children[i];
            originX = a.x + a.border_width;
            originY = a.y + a.border_width;
            sourceW = a.width;
            sourceH = a.height;
            break;
        }
        if (children) XFree(children);
    }
    const int left = std::max(0, x - ring - originX), top = std::max(0, y - ring - originY);
    const int right = std::min(sourceW, x + width + ring - originX),
              bottom = std::min(sourceH, y + height + ring - originY);
    if (right <= left || bottom <= top) return hint;
    XImage* image = XGetImage(d, source, left, top, static_cast<unsigned>(right - left),
                              static_cast<unsigned>(bottom - top), AllPlanes, ZPixmap);
    if (!image) return hint;
    std::vector<Color> samples;
    for (int py = top; py < bottom; ++py)
        for (int px = left; px < right; ++px) {
            const int sx = px + originX, sy = py + originY;
            if (sx >= x && sx < x + width && sy >= y && sy < y + height) continue; // the icon itself
            const unsigned long pixel = XGetPixel(image, px - left, py - top);
            samples.push_back({channel(pixel, image->red_mask), channel(pixel, image->green_mask),
                               channel(pixel, image->blue_mask), 1});
        }
    XDestroyImage(image);
    if (samples.empty()) return hint;
    // The median brightness: a neighbour's icon or a border line in the ring does not sway it.
    auto middle = samples.begin() + static_cast<std::ptrdiff_t>(samples.size() / 2);
    std::nth_element(samples.begin(), middle, samples.end(),
                     [](const Color& a, const Color& b) { return luma(a) < luma(b); });
    hint.background = *middle;
    return hint;
}

int X11TrayColors::changeDescriptor() const {
    return ConnectionNumber(c_->d);
}

bool X11TrayColors::takeChanges() {
    bool manager = false, holders = false, moved = false;
    const auto holding = [&](::Window w) {
        return std::find(c_->holders.begin(), c_->holders.end(), w) != c_->holders.end();
    };
    while (XPending(c_->d) > 0) {
        XEvent e;
        XNextEvent(c_->d, &e);
        switch (e.type) {
        case ClientMessage:
            manager |= e.xclient.message_type == c_->manager &&
                       static_cast<Atom>(e.xclient.data.l[1]) == c_->selection;
            break;
        case PropertyNotify:
            manager |= e.xproperty.window == c_->owner && e.xproperty.atom == c_->colors;
            break;
        case DestroyNotify:
            manager |= e.xdestroywindow.window == c_->owner;
            holders |= holding(e.xdestroywindow.window);
            break;
        // Embedding reparents the icon into the tray's window; the tray then maps it and lays
        // it out, and later moves it, or the panel, as icons come and go.
        case ReparentNotify:
            holders |= holding(e.xreparent.window);
            break;
        case ConfigureNotify:
            moved |= holding(e.xconfigure.window);
            break;
        case MapNotify:
            moved |= e.xmap.window == c_->icon;
            break;
        case UnmapNotify:
            moved |= e.xunmap.window == c_->icon;
            break;
        default:
            break;
        }
    }
    if (manager) watchManager();
    if (holders) watchIcon();
    return manager || holders || moved;
}

} // namespace sorrelwick
