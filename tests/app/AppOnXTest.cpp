// The real program started as a user would on a private X server with a window manager and a
// panel with a tray: its icon docks, the welcome window opens, a click on the icon opens the menu
// window under it, and SIGTERM ends it cleanly.

#include "TempDir.h"
#include "XServerFixture.h"

#include <X11/extensions/XTest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

using namespace sorrelwick;
using namespace sorrelwick::testing;

namespace fs = std::filesystem;

namespace {

struct Found {
    Window window;
    int x, y, width, height;
};

class AppOnX : public XServerTest {
protected:
    bool startPanel() {
        auto tint2 = Spawn::findExecutable("tint2");
        if (!tint2) return false;
        const auto rc = home.path() / "tint2rc";
        std::ofstream(rc) << "rounded = 0\nborder_width = 0\nbackground_color = #dddddd 100\n"
                             "border_color = #000000 0\npanel_background_id = 1\npanel_items = S\n"
                             "panel_position = top center horizontal\npanel_size = 100% 32\n"
                             "strut_policy = follow_size\nsystray_icon_size = 20\n";
        panel_ = Child({*tint2, "-c", rc.string()},
                       {"DISPLAY=" + displayName, "HOME=" + home.path().string(), "PATH=/usr/bin:/bin"});
        const Atom tray = XInternAtom(display, "_NET_SYSTEM_TRAY_S0", False);
        return waitUntil([&] { return XGetSelectionOwner(display, tray) != None; }, 10);
    }

    /// Mapped windows of process `pid`, anywhere in the tree, matching `accept`.
    std::optional<Found> findWindow(pid_t pid,
                                    const std::function<bool(const Found&, const std::string&)>& accept) {
        std::optional<Found> out;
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
                Found f{w, x, y, a.width, a.height};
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

    void TearDown() override {
        panel_.stop();
        XServerTest::TearDown();
    }

private:
    Child panel_;
};

std::string readAll(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace

TEST_F(AppOnX, DocksInTheTrayWelcomesOpensItsMenuAndEndsCleanly) {
    if (!startPanel()) GTEST_SKIP() << "tint2 is needed (scripts/deps.sh installs it)";
    const fs::path run = home.path() / "run", config = home.path() / "xdg";
    fs::create_directories(run);
    fs::permissions(run, fs::perms::owner_all);
    const fs::path log = home.path() / "app.log";
    pid_t pid = startChild({SORRELWICK_APP},
                           {"DISPLAY=" + displayName, "HOME=" + home.path().string(),
                            "XDG_RUNTIME_DIR=" + run.string(), "XDG_CONFIG_HOME=" + config.string(),
                            "PATH=/usr/bin:/bin"},
                           log.string());
    ASSERT_GT(pid, 0);
    struct Reap {
        pid_t pid;
        ~Reap() { stopChild(pid); }
    } reap{pid};

    std::optional<Found> icon;
    ASSERT_TRUE(waitUntil(
        [&] {
            icon = findWindow(pid, [](const Found& f, const std::string&) {
                return f.y >= 0 && f.y + f.height <= 32 && f.width <= 32 && f.height <= 32;
            });
            return icon.has_value();
        },
        20))
        << "no icon in the panel's tray\n"
        << readAll(log);

    std::optional<Found> welcome;
    EXPECT_TRUE(waitUntil(
        [&] {
            welcome = findWindow(
                pid, [](const Found&, const std::string& t) { return t == "Welcome to Sorrelwick"; });
            return welcome.has_value();
        },
        10))
        << "the first launch opens the welcome window";

    XTestFakeMotionEvent(display, 0, icon->x + icon->width / 2, icon->y + icon->height / 2, CurrentTime);
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XSync(display, False);
    std::optional<Found> menu;
    EXPECT_TRUE(waitUntil(
        [&] {
            menu = findWindow(pid, [&](const Found& f, const std::string& t) {
                return t != "Welcome to Sorrelwick" && f.y > icon->y + icon->height && f.y < 80 &&
                       f.width > 100;
            });
            return menu.has_value();
        },
        10))
        << "a click on the icon opens the menu window below it";

    ::kill(pid, SIGTERM);
    int status = 0;
    ASSERT_TRUE(waitUntil([&] { return ::waitpid(pid, &status, WNOHANG) == pid; }, 10));
    reap.pid = -1;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << readAll(log);
    const std::string settings = readAll(config / "Sorrelwick" / "settings.json");
    EXPECT_NE(settings.find("\"gestureMap\""), std::string::npos)
        << "the settings file is intact: " << settings;
}
