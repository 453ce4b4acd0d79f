// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/x11/X11Desktop.h"
#include "platform/linux/x11/XConnectionLoss.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xinerama.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <thread>

namespace sorrelwick {

namespace {

// Xlib's default handler ends the process on any error; a window that vanished between two
// calls is normal here.
int ignoreXErrors(Display*, XErrorEvent*) {
    // Returning leaves the error unreported and lets the process go on; the Xlib call that failed
    // still returns its own failure status to the caller.
    return 0;
}

// Owns one display connection for the length of a single query: each X11Desktop method opens its
// own and closes it on return, so nothing is shared between calls.
class Connection {
public:
    explicit Connection(const std::string& name) {
        // The handler must be in place before the connection exists, so an error on it never
        // reaches Xlib's default handler.
        ignoreX11Errors();
        // An empty name passes null, which makes Xlib use the DISPLAY environment variable.
        d = XOpenDisplay(name.empty() ? nullptr : name.c_str());
        XConnectionLoss::watch(d);
    }
    ~Connection() {
        // d is null when opening failed, so there is nothing to close.
        if (d) XCloseDisplay(d);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    explicit operator bool() const { return d != nullptr; }
    ::Window root() const { return DefaultRootWindow(d); }
    Atom atom(const char* name) const { return XInternAtom(d, name, False); }

    std::vector<long> cardinals(::Window w, const char* property, Atom type) const {
        Atom actualType;
        int format;
        unsigned long count, after;
        unsigned char* data = nullptr;
        std::vector<long> out;
        // Offset 0 and length 1024 are in 32-bit units, so at most 1024 items are read. A missing
        // property or one of another format gives an empty vector.
        if (XGetWindowProperty(d, w, atom(property), 0, 1024, False, type, &actualType, &format, &count,
                               &after, &data) == Success &&
            data) {
            if (format == 32) {
                // Format-32 properties come back as longs whatever the width of long.
                auto* values = reinterpret_cast<long*>(data);
                out.assign(values, values + count);
            }
            XFree(data);
        }
        return out;
    }

    // data.l has room for five longs; the callers below pass at most five.
    void clientMessage(::Window w, const char* type, std::initializer_list<long> data) const {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = w;
        e.xclient.message_type = atom(type);
        e.xclient.format = 32;
        int i = 0;
        for (long v : data)
            e.xclient.data.l[i++] = v;
        // Sent to the root window with these masks, the way EWMH requests reach the window
        // manager, not to the target window itself.
        XSendEvent(d, root(), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
    }

    // The primary screen's top-left in root coordinates and all screens in root coordinates, primary first.
    std::vector<Rect> screenRects() const {
        std::vector<Rect> rects;
        int n = 0;
        // With Xinerama inactive or its query failing, the list stays empty and the default
        // screen's full size at 0,0 stands in as the only screen.
        if (XineramaIsActive(d)) {
            if (XineramaScreenInfo* info = XineramaQueryScreens(d, &n)) {
                for (int i = 0; i < n; ++i)
                    rects.emplace_back(info[i].x_org, info[i].y_org, info[i].width, info[i].height);
                XFree(info);
            }
        }
        if (rects.empty()) {
            int s = DefaultScreen(d);
            rects.emplace_back(0, 0, DisplayWidth(d, s), DisplayHeight(d, s));
        }
        // The primary is the first screen containing root point (0,0). The rotate moves just that
        // one to the front and keeps the others in order, e.g. [A at 1920,0; B at 0,0] becomes [B,
        // A].
        auto primary = std::find_if(rects.begin(), rects.end(), [](const Rect& r) {
            return r.contains({0, 0});
        });
        if (primary != rects.end()) std::rotate(rects.begin(), primary, primary + 1);
        return rects;
    }

    // front() is safe to take because screenRects always holds at least one rectangle.
    Point primaryOrigin() const { return screenRects().front().origin; }

    Display* d = nullptr;
};

constexpr long sourcePager = 2; // "direct user action", which window managers honour

// Touching or disjoint rectangles give an empty Rect. For example, (0,0,100,100) and
// (50,50,100,100) give (50,50,50,50).
Rect intersection(const Rect& a, const Rect& b) {
    double x0 = std::max(a.minX(), b.minX()), y0 = std::max(a.minY(), b.minY());
    double x1 = std::min(a.maxX(), b.maxX()), y1 = std::min(a.maxY(), b.maxY());
    if (x1 <= x0 || y1 <= y0) return {};
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

} // namespace

void ignoreX11Errors() {
    static std::once_flag once;
    // The handler is process-wide, and call_once keeps concurrent connections from installing it
    // twice.
    std::call_once(once, [] { XSetErrorHandler(ignoreXErrors); });
}

bool X11Desktop::available() const {
    return static_cast<bool>(Connection(displayName_));
}

std::optional<X11Desktop::Window> X11Desktop::activeWindow() const {
    Connection c(displayName_);
    if (!c) return std::nullopt;
    auto v = c.cardinals(c.root(), "_NET_ACTIVE_WINDOW", XA_WINDOW);
    // A value of 0 is None, meaning no window is active.
    if (v.empty() || v[0] == 0) return std::nullopt;
    return static_cast<Window>(static_cast<unsigned long>(v[0]));
}

std::optional<std::int64_t> X11Desktop::windowPid(Window w) const {
    Connection c(displayName_);
    if (!c) return std::nullopt;
    auto v = c.cardinals(static_cast<::Window>(w), "_NET_WM_PID", XA_CARDINAL);
    if (v.empty()) return std::nullopt;
    return static_cast<std::int64_t>(static_cast<unsigned long>(v[0]));
}

std::optional<Rect> X11Desktop::frame(Window w) const {
    Connection c(displayName_);
    if (!c) return std::nullopt;
    XWindowAttributes attrs;
    // A window that has vanished makes this fail quietly, since errors are ignored.
    if (!XGetWindowAttributes(c.d, static_cast<::Window>(w), &attrs)) return std::nullopt;
    int x = 0, y = 0;
    ::Window child;
    if (!XTranslateCoordinates(c.d, static_cast<::Window>(w), c.root(), 0, 0, &x, &y, &child))
        return std::nullopt;
    auto ext = c.cardinals(static_cast<::Window>(w), "_NET_FRAME_EXTENTS", XA_CARDINAL);
    long left = 0, right = 0, top = 0, bottom = 0;
    // The extents run left, right, top, bottom. Without them the frame is taken to be the client
    // area.
    if (ext.size() >= 4) left = ext[0], right = ext[1], top = ext[2], bottom = ext[3];
    Point o = c.primaryOrigin();
    // The frame is reported relative to the primary's top-left. For example, a client at root
    // (110,230) with left 10 and top 30 gives x 100 and y 200, with width grown by left plus
    // right.
    return Rect(x - left - o.x, y - top - o.y, attrs.width + left + right, attrs.height + top + bottom);
}

bool X11Desktop::moveResize(Window w, std::optional<Point> topLeft, std::optional<Size> frameSize) const {
    Connection c(displayName_);
    if (!c) return false;
    auto win = static_cast<::Window>(w);
    const long vert = static_cast<long>(c.atom("_NET_WM_STATE_MAXIMIZED_VERT"));
    const long horz = static_cast<long>(c.atom("_NET_WM_STATE_MAXIMIZED_HORZ"));
    auto maximized = [&] {
        auto state = c.cardinals(win, "_NET_WM_STATE", XA_ATOM);
        return std::find(state.begin(), state.end(), vert) != state.end() ||
               std::find(state.begin(), state.end(), horz) != state.end();
    };
    // A window maximized in either direction is first asked to drop both states.
    if (maximized()) {
        // Action 0 is EWMH's remove.
        c.clientMessage(win, "_NET_WM_STATE", {0 /* remove */, vert, horz, sourcePager});
        XSync(c.d, False);
        // The frame extents change with the state; the new size needs the unmaximized ones.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(250);
        // Polls every 5 ms for up to 250 ms. If the window is still maximized then, the extents
        // read next are used as they are.
        while (maximized() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    auto ext = c.cardinals(win, "_NET_FRAME_EXTENTS", XA_CARDINAL);
    long left = 0, right = 0, top = 0, bottom = 0;
    if (ext.size() >= 4) left = ext[0], right = ext[1], top = ext[2], bottom = ext[3];
    Point o = c.primaryOrigin();
    // NorthWest gravity: x and y name the frame's top-left corner; width and height the client's.
    long flags = NorthWestGravity | (sourcePager << 12);
    long x = 0, y = 0, width = 0, height = 0;
    if (topLeft) {
        // Bits 8 to 11 mark x, y, width and height as given; bits 12 and up carry the source.
        flags |= (1 << 8) | (1 << 9);
        // Converts from primary-relative coordinates back to root coordinates.
        x = static_cast<long>(topLeft->x + o.x);
        y = static_cast<long>(topLeft->y + o.y);
    }
    if (frameSize) {
        flags |= (1 << 10) | (1 << 11);
        // Subtracts the frame extents to get the client size, at least 1. For example, a frame 800
        // wide with extents 10 and 10 gives 780.
        width = std::max(1L, static_cast<long>(frameSize->width) - left - right);
        height = std::max(1L, static_cast<long>(frameSize->height) - top - bottom);
    }
    c.clientMessage(win, "_NET_MOVERESIZE_WINDOW", {flags, x, y, width, height});
    XSync(c.d, False);
    // True only means the request was sent; the window manager may still refuse it.
    return true;
}

bool X11Desktop::switchDesktop(int delta) const {
    Connection c(displayName_);
    if (!c) return false;
    auto current = c.cardinals(c.root(), "_NET_CURRENT_DESKTOP", XA_CARDINAL);
    auto count = c.cardinals(c.root(), "_NET_NUMBER_OF_DESKTOPS", XA_CARDINAL);
    if (current.empty() || count.empty()) return false;
    // Stepping stops at the first and the last desktop, it does not wrap.
    long target = std::clamp(current[0] + delta, 0L, std::max(0L, count[0] - 1));
    if (target == current[0]) return true;
    c.clientMessage(c.root(), "_NET_CURRENT_DESKTOP", {target, CurrentTime});
    XSync(c.d, False);
    return true;
}

bool X11Desktop::toggleShowingDesktop() const {
    Connection c(displayName_);
    if (!c) return false;
    auto showing = c.cardinals(c.root(), "_NET_SHOWING_DESKTOP", XA_CARDINAL);
    // A missing or zero value counts as not showing, so the request is to show.
    long next = (!showing.empty() && showing[0] != 0) ? 0 : 1;
    c.clientMessage(c.root(), "_NET_SHOWING_DESKTOP", {next});
    XSync(c.d, False);
    return true;
}

std::vector<ScreenInfo> X11Desktop::screens() const {
    Connection c(displayName_);
    if (!c) return {};
    auto rects = c.screenRects();
    // Domain coordinates start at the primary's top-left; the primary's height is what flippedY is
    // given.
    Point o = rects.front().origin;
    double primaryHeight = rects.front().height();

    std::optional<Rect> workArea;
    auto desk = c.cardinals(c.root(), "_NET_CURRENT_DESKTOP", XA_CARDINAL);
    auto area = c.cardinals(c.root(), "_NET_WORKAREA", XA_CARDINAL);
    // _NET_WORKAREA holds four values per desktop, so desktop 2 reads items 8 to 11. Without a
    // current desktop, desktop 0's entry is used.
    std::size_t i = desk.empty() ? 0 : static_cast<std::size_t>(desk[0]) * 4;
    if (area.size() >= i + 4) workArea = Rect(area[i], area[i + 1], area[i + 2], area[i + 3]);

    std::vector<ScreenInfo> out;
    for (const Rect& r : rects) {
        Rect visible = r;
        if (workArea) {
            Rect v = intersection(r, *workArea);
            // One work area serves every screen. Where it misses a screen entirely, the whole
            // screen counts as visible.
            if (!v.isEmpty()) visible = v;
        }
        auto toDomain = [&](const Rect& x) {
            return flippedY(Rect(x.minX() - o.x, x.minY() - o.y, x.width(), x.height()), primaryHeight);
        };
        out.push_back({toDomain(r), toDomain(visible)});
    }
    return out;
}

std::optional<Point> X11Desktop::pointer() const {
    Connection c(displayName_);
    if (!c) return std::nullopt;
    ::Window rootReturn, child;
    int rx, ry, wx, wy;
    unsigned mask;
    // This fails when the pointer is on another screen's root.
    if (!XQueryPointer(c.d, c.root(), &rootReturn, &child, &rx, &ry, &wx, &wy, &mask)) return std::nullopt;
    Point o = c.primaryOrigin();
    // Root coordinates shifted so that the primary's top-left is the origin.
    return Point{rx - o.x, ry - o.y};
}

} // namespace sorrelwick
