// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ChildProcess.h"
#include "LinuxTestSupport.h"
#include "platform/linux/process/Spawn.h"

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <optional>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace sorrelwick::testing {

/// A child process the test started; stopped (and reaped) when the object goes.
class Child {
public:
    Child() = default;
    Child(const std::vector<std::string>& argv, const std::vector<std::string>& env, int keepFd = -1)
        : pid_(startChild(argv, env, "/dev/null", keepFd)) {}
    Child(Child&& o) noexcept : pid_(o.pid_) { o.pid_ = -1; }
    Child& operator=(Child&& o) noexcept {
        stop();
        pid_ = o.pid_;
        o.pid_ = -1;
        return *this;
    }
    ~Child() { stop(); }
    bool running() const { return pid_ > 0 && ::waitpid(pid_, nullptr, WNOHANG) == 0; }
    void stop() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        if (!waitUntil([&] { return ::waitpid(pid_, nullptr, WNOHANG) == pid_; }, 2.0)) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
};

/// A bare Xvfb on a display it picks itself, without a window manager, for a test that ends it
/// itself (by its pid) and reaps it.
struct BareXServer {
    std::string display;
    pid_t pid = -1;
};

/// None when it could not start.
inline std::optional<BareXServer> startBareXvfb() {
    auto xvfb = Spawn::findExecutable("Xvfb");
    if (!xvfb) return std::nullopt;
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return std::nullopt;
    BareXServer s;
    s.pid = startChild(
        {*xvfb, "-displayfd", std::to_string(fds[1]), "-nolisten", "tcp", "-screen", "0", "1000x700x24"},
        {"PATH=/usr/bin:/bin"}, "/dev/null", fds[1]);
    ::close(fds[1]);
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    while (number.find('\n') == std::string::npos && ::poll(&p, 1, 60000) > 0) {
        char buf[16];
        const ssize_t n = ::read(fds[0], buf, sizeof buf);
        if (n <= 0) break;
        number.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fds[0]);
    if (number.find('\n') == std::string::npos) {
        stopChild(s.pid);
        return std::nullopt;
    }
    s.display = ":" + number.substr(0, number.find('\n'));
    return s;
}

/// A private X server (Xvfb on a free display it picks itself) with openbox managing it, and a
/// connection of the test's own. Skips when Xvfb or openbox is missing.
class XServerTest : public ::testing::Test {
protected:
    static constexpr int width = 1000, height = 700;
    /// The screen's size: `width` × `height` unless a test chooses another one.
    virtual std::pair<int, int> screenSize() const { return {width, height}; }

    void SetUp() override {
        auto xvfb = Spawn::findExecutable("Xvfb");
        auto openbox = Spawn::findExecutable("openbox");
        if (!xvfb || !openbox) GTEST_SKIP() << "Xvfb and openbox are needed (scripts/deps.sh installs them)";
        std::string size =
            std::to_string(screenSize().first) + "x" + std::to_string(screenSize().second) + "x24";
        std::string number;
        // A server that dies at start (a display number taken in between, a loaded machine) is
        // started again rather than failing the test.
        for (int attempt = 0; attempt < 3 && number.find('\n') == std::string::npos; ++attempt) {
            number.clear();
            int fds[2];
            ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
            server_ =
                Child({*xvfb, "-displayfd", std::to_string(fds[1]), "-nolisten", "tcp", "-screen", "0", size},
                      {"PATH=/usr/bin:/bin"}, fds[1]);
            ::close(fds[1]);
            pollfd p{fds[0], POLLIN, 0};
            while (number.find('\n') == std::string::npos && ::poll(&p, 1, 60000) > 0) {
                char buf[16];
                ssize_t n = ::read(fds[0], buf, sizeof buf);
                if (n <= 0) break;
                number.append(buf, static_cast<std::size_t>(n));
            }
            ::close(fds[0]);
        }
        ASSERT_NE(number.find('\n'), std::string::npos) << "Xvfb did not report its display";
        displayName = ":" + number.substr(0, number.find('\n'));
        display = XOpenDisplay(displayName.c_str());
        ASSERT_NE(display, nullptr);
        // A window of the program under test may go while the test walks the tree: not fatal.
        XSetErrorHandler(+[](Display*, XErrorEvent*) { return 0; });
        root = DefaultRootWindow(display);

        std::filesystem::create_directories(home.path() / "config");
        wm_ = Child({*openbox, "--sm-disable"},
                    {"DISPLAY=" + displayName, "HOME=" + home.path().string(),
                     "XDG_CONFIG_HOME=" + (home.path() / "config").string(), "PATH=/usr/bin:/bin"});
        // Openbox announces itself before its main loop runs: it is ready once it has framed a window.
        Window probe = XCreateSimpleWindow(display, root, 0, 0, 10, 10, 0, 0, 0);
        XMapWindow(display, probe);
        XSync(display, False);
        bool ready =
            waitUntil([&] { return cardinals(probe, "_NET_FRAME_EXTENTS", XA_CARDINAL).size() == 4; }, 60);
        XDestroyWindow(display, probe);
        XSync(display, False);
        ASSERT_TRUE(ready) << "openbox did not start";
    }

    void TearDown() override {
        panel_.stop();
        compositor_.stop();
        for (Window w : windows_)
            XDestroyWindow(display, w);
        if (display) XCloseDisplay(display);
        wm_.stop();
        server_.stop();
    }

    std::vector<long> cardinals(Window w, const char* name, Atom type) {
        Atom actual;
        int format;
        unsigned long count, after;
        unsigned char* data = nullptr;
        std::vector<long> out;
        if (XGetWindowProperty(display, w, XInternAtom(display, name, False), 0, 64, False, type, &actual,
                               &format, &count, &after, &data) == Success &&
            data) {
            auto* v = reinterpret_cast<long*>(data);
            out.assign(v, v + count);
            XFree(data);
        }
        return out;
    }

    /// A plain window placed by the program (position hint honoured), managed and focused.
    Window makeWindow(int x, int y, int w, int h, long eventMask = 0) {
        Window win = XCreateSimpleWindow(display, root, x, y, static_cast<unsigned>(w),
                                         static_cast<unsigned>(h), 0, 0, 0xffffff);
        windows_.push_back(win);
        XSizeHints hints{};
        hints.flags = USPosition | USSize;
        hints.x = x, hints.y = y, hints.width = w, hints.height = h;
        XSetWMNormalHints(display, win, &hints);
        long pid = ::getpid();
        XChangeProperty(display, win, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL, 32,
                        PropModeReplace, reinterpret_cast<unsigned char*>(&pid), 1);
        XSelectInput(display, win, eventMask | StructureNotifyMask);
        XMapWindow(display, win);
        XSync(display, False);
        EXPECT_TRUE(waitUntil([&] { return cardinals(win, "_NET_FRAME_EXTENTS", XA_CARDINAL).size() == 4; }))
            << "openbox did not manage the test window";
        auto isActive = [&] {
            auto active = cardinals(root, "_NET_ACTIVE_WINDOW", XA_WINDOW);
            return !active.empty() && static_cast<Window>(active[0]) == win;
        };
        if (!isActive()) {
            XEvent e{};
            e.xclient.type = ClientMessage;
            e.xclient.window = win;
            e.xclient.message_type = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
            e.xclient.format = 32;
            e.xclient.data.l[0] = 2; // a pager's request, which the window manager honours
            XSendEvent(display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
            XSync(display, False);
        }
        EXPECT_TRUE(waitUntil(isActive)) << "openbox did not focus the test window";
        return win;
    }

    /// Other clients create and destroy windows while a test walks the tree; Xlib's default
    /// handler would end the test process on the BadWindow that follows.
    class VanishingWindows {
    public:
        explicit VanishingWindows(Display* d) : display_(d), previous_(XSetErrorHandler(ignore)) {}
        ~VanishingWindows() {
            XSync(display_, False);
            XSetErrorHandler(previous_);
        }
        VanishingWindows(const VanishingWindows&) = delete;
        VanishingWindows& operator=(const VanishingWindows&) = delete;

    private:
        static int ignore(Display*, XErrorEvent* e) {
            if (e->error_code != BadWindow && e->error_code != BadDrawable && e->error_code != BadMatch)
                ADD_FAILURE() << "X error " << int(e->error_code) << " on request " << int(e->request_code);
            return 0;
        }
        Display* display_;
        XErrorHandler previous_;
    };

    struct ClientWindow {
        Window window;
        int x, y, width, height; // on the root window
    };

    /// The first viewable window of process `pid`, anywhere in the tree, that `accept` takes, given
    /// its place and its title.
    std::optional<ClientWindow>
    findClientWindow(pid_t pid, const std::function<bool(const ClientWindow&, const std::string&)>& accept) {
        VanishingWindows tolerate(display);
        std::optional<ClientWindow> out;
        std::function<void(Window)> walk = [&](Window w) {
            if (out) return;
            auto pids = cardinals(w, "_NET_WM_PID", XA_CARDINAL);
            XWindowAttributes a;
            if (!pids.empty() && pids[0] == pid && XGetWindowAttributes(display, w, &a) &&
                a.map_state == IsViewable) {
                int x = 0, y = 0;
                Window child;
                XTranslateCoordinates(display, w, root, 0, 0, &x, &y, &child);
                char* name = nullptr;
                std::string title;
                if (XFetchName(display, w, &name) && name) {
                    title = name;
                    XFree(name);
                }
                ClientWindow f{w, x, y, a.width, a.height};
                if (accept(f, title)) out = f;
            }
            Window rootReturn, parent, *children = nullptr;
            unsigned n = 0;
            if (XQueryTree(display, w, &rootReturn, &parent, &children, &n)) {
                for (unsigned i = 0; i < n && !out; ++i)
                    walk(children[i]);
                if (children) XFree(children);
            }
        };
        walk(root);
        return out;
    }

    /// The outer frame as the server sees it: the window manager's frame window around the client.
    XRectangle outerFrame(Window client) {
        VanishingWindows tolerate(display);
        Window w = client, rootReturn, parent, *children = nullptr;
        unsigned n;
        while (XQueryTree(display, w, &rootReturn, &parent, &children, &n)) {
            if (children) XFree(children);
            if (parent == rootReturn) break;
            w = parent;
        }
        XWindowAttributes a;
        XGetWindowAttributes(display, w, &a);
        return {static_cast<short>(a.x), static_cast<short>(a.y),
                static_cast<unsigned short>(a.width + 2 * a.border_width),
                static_cast<unsigned short>(a.height + 2 * a.border_width)};
    }

    /// Starts a tint2 panel 32 pixels high holding only its tray, along the top or the bottom, in
    /// `background` (light by default); false when tint2 is missing or its tray never appears.
    bool startPanel(const std::string& background = "#dddddd", bool bottom = false) {
        const auto rc = home.path() / "tint2rc";
        std::ofstream(rc) << "rounded = 0\nborder_width = 0\nbackground_color = " << background << " 100\n"
                          << "border_color = #000000 0\n"
                             "panel_background_id = 1\n"
                             "panel_items = S\n"
                          << "panel_position = " << (bottom ? "bottom" : "top") << " center horizontal\n"
                          << "panel_size = 100% 32\n"
                             "panel_layer = top\n"
                             "strut_policy = follow_size\n"
                             "systray_padding = 4 4 4\n"
                             "systray_icon_size = 20\n"
                             "systray_sort = left2right\n";
        return startPanelWith(rc);
    }

    /// Starts tint2 as its package sets it up: the dark translucent panel along the bottom, with
    /// its clock, task list and tray; false when it is not installed.
    bool startDefaultPanel() {
        const std::filesystem::path packaged = "/etc/xdg/tint2/tint2rc";
        if (!std::filesystem::exists(packaged)) return false;
        const auto rc = home.path() / "tint2rc-default";
        std::filesystem::copy_file(packaged, rc, std::filesystem::copy_options::overwrite_existing);
        return startPanelWith(rc);
    }

    bool startPanelWith(const std::filesystem::path& rc) {
        auto tint2 = Spawn::findExecutable("tint2");
        if (!tint2) return false;
        panel_ = Child({*tint2, "-c", rc.string()},
                       {"DISPLAY=" + displayName, "HOME=" + home.path().string(), "PATH=/usr/bin:/bin"});
        const Atom tray = XInternAtom(display, "_NET_SYSTEM_TRAY_S0", False);
        return waitUntil([&] { return XGetSelectionOwner(display, tray) != None; }, 10);
    }

    void stopPanel() { panel_.stop(); }
    void stopCompositor() { compositor_.stop(); }

    /// Starts the picom compositor, with its window shadows when asked (picom's default shadow,
    /// offset up and left); false when it cannot run on this server.
    bool startCompositor(bool shadows = false) {
        auto picom = Spawn::findExecutable("picom");
        if (!picom) return false;
        std::vector<std::string> argv{*picom, "--backend", "xrender", "--config", "/dev/null"};
        if (shadows) argv.push_back("--shadow");
        compositor_ =
            Child(argv, {"DISPLAY=" + displayName, "HOME=" + home.path().string(), "PATH=/usr/bin:/bin"});
        const Atom owner = XInternAtom(display, "_NET_WM_CM_S0", False);
        return waitUntil([&] { return XGetSelectionOwner(display, owner) != None; }, 10);
    }

    std::string displayName;
    Display* display = nullptr;
    Window root = 0;
    TempDir home;

private:
    Child server_, wm_, panel_, compositor_;
    std::vector<Window> windows_;
};

} // namespace sorrelwick::testing
