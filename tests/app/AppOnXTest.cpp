// SPDX-License-Identifier: GPL-3.0-or-later
// The real program started as a user would on a private X server with a window manager and a
// panel with a tray: its icon docks, the welcome window opens, a click on the icon opens the menu
// window under it, a second start opens the settings window of the running copy, and SIGTERM ends
// it cleanly. And the whole product at work: a slide on the right edge of a replayed touchpad turns
// a sound server's volume up and shows the level HUD, and a double tap in a corner runs that
// corner's action.

#include "PulseServer.h"
#include "TempDir.h"
#include "XServerFixture.h"

#include <X11/extensions/XTest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>

using namespace sorrelwick;
using namespace sorrelwick::testing;

namespace fs = std::filesystem;

namespace {

class AppOnX : public XServerTest {
protected:
    /// Pixels darker than the white window under them along a row and down a column.
    std::pair<int, int> darkRuns(int row, int column) {
        XSync(display, False);
        XImage* shot = XGetImage(display, root, 0, 0, width, height, AllPlanes, ZPixmap);
        if (!shot) return {0, 0};
        auto dark = [&](int x, int y) {
            const unsigned long p = XGetPixel(shot, x, y);
            const int luma = (static_cast<int>((p >> 16) & 0xff) * 3 + static_cast<int>((p >> 8) & 0xff) * 6 +
                              static_cast<int>(p & 0xff)) /
                             10;
            return luma < 110;
        };
        int across = 0, down = 0;
        for (int x = width - 130; x < width - 20; ++x)
            across += dark(x, row);
        for (int y = 100; y < height - 50; ++y)
            down += dark(column, y);
        XDestroyImage(shot);
        return {across, down};
    }

    /// A window's UTF-8 property as text (the title the window manager shows is `_NET_WM_NAME`).
    std::string utf8(Window w, const char* name) {
        Atom actual;
        int format;
        unsigned long count, after;
        unsigned char* data = nullptr;
        std::string out;
        if (XGetWindowProperty(display, w, XInternAtom(display, name, False), 0, 1024, False,
                               XInternAtom(display, "UTF8_STRING", False), &actual, &format, &count, &after,
                               &data) == Success &&
            data) {
            out.assign(reinterpret_cast<char*>(data), count);
            XFree(data);
        }
        return out;
    }

    void click(int x, int y) {
        XTestFakeMotionEvent(display, 0, x, y, CurrentTime);
        XTestFakeButtonEvent(display, 1, True, CurrentTime);
        XTestFakeButtonEvent(display, 1, False, CurrentTime);
        XSync(display, False);
    }

    using Accept = std::function<bool(const ClientWindow&, const std::string&)>;

    /// The program's tray icon once the panel has done laying it out: a panel moves and resizes
    /// an icon after embedding it, and a click made in between can land on no window at all.
    std::optional<ClientWindow> settledIcon(pid_t pid, const Accept& accept, double seconds) {
        std::optional<ClientWindow> icon;
        auto still = std::chrono::steady_clock::now();
        waitUntil(
            [&] {
                const auto now = findClientWindow(pid, accept);
                if (!now) return false;
                if (!icon || now->x != icon->x || now->y != icon->y || now->width != icon->width ||
                    now->height != icon->height) {
                    icon = now;
                    still = std::chrono::steady_clock::now();
                }
                return std::chrono::steady_clock::now() - still >= std::chrono::milliseconds(500);
            },
            seconds);
        return icon;
    }

    /// Clicks the middle of `icon` until `opened` holds; a loaded machine may lose a click made
    /// while the icon is still being mapped.
    bool clickUntil(const ClientWindow& icon, const std::function<bool()>& opened) {
        for (int attempt = 0; attempt < 4; ++attempt) {
            click(icon.x + icon.width / 2, icon.y + icon.height / 2);
            if (waitUntil(opened, 4)) return true;
        }
        return false;
    }
};

/// A laptop's screen, 1366 × 768, with tint2's own dark panel along the bottom.
class AppOnLaptopScreen : public AppOnX {
protected:
    static constexpr int width = 1366, height = 768;
    std::pair<int, int> screenSize() const override { return {width, height}; }
};

/// Processes other than ourselves whose environment holds `entry`.
std::vector<pid_t> processesWith(const std::string& entry) {
    std::vector<pid_t> found;
    DIR* proc = ::opendir("/proc");
    if (!proc) return found;
    while (dirent* e = ::readdir(proc)) {
        char* end = nullptr;
        const long pid = std::strtol(e->d_name, &end, 10);
        if (*end != '\0' || pid <= 0 || pid == ::getpid()) continue;
        std::ifstream in("/proc/" + std::string(e->d_name) + "/environ", std::ios::binary);
        std::string variable;
        while (std::getline(in, variable, '\0'))
            if (variable == entry) found.push_back(static_cast<pid_t>(pid));
    }
    ::closedir(proc);
    return found;
}

} // namespace

TEST_F(AppOnX, DocksWelcomesOpensItsMenuAndSettingsAndEndsCleanly) {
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

    const auto icon = settledIcon(
        pid,
        [](const ClientWindow& f, const std::string&) {
            return f.y >= 0 && f.y + f.height <= 32 && f.width <= 32 && f.height <= 32;
        },
        20);
    ASSERT_TRUE(icon) << "no icon in the panel's tray\n" << readFile(log);

    std::optional<ClientWindow> welcome;
    EXPECT_TRUE(waitUntil(
        [&] {
            welcome = findClientWindow(
                pid, [](const ClientWindow&, const std::string& t) { return t == "Welcome to Sorrelwick"; });
            return welcome.has_value();
        },
        10))
        << "the first launch opens the welcome window";
    if (welcome) {
        EXPECT_EQ(utf8(welcome->window, "_NET_WM_NAME"), "Welcome to Sorrelwick") << "exactly the title";
        const auto icon = cardinals(welcome->window, "_NET_WM_ICON", XA_CARDINAL);
        ASSERT_GE(icon.size(), 2u) << "a window icon for task bars and window switchers";
        EXPECT_GE(icon[0], 16);
        EXPECT_GE(icon[1], 16);
    }

    std::optional<ClientWindow> menu;
    EXPECT_TRUE(clickUntil(*icon, [&] {
        menu = findClientWindow(pid, [&](const ClientWindow& f, const std::string& t) {
            return t != "Welcome to Sorrelwick" && f.y > icon->y + icon->height && f.y < 80 && f.width > 100;
        });
        return menu.has_value();
    })) << "a click on the icon opens the menu window below it";

    // Started again, the program hands over to the running copy, which opens its settings window.
    const pid_t again = startChild({SORRELWICK_APP},
                                   {"DISPLAY=" + displayName, "HOME=" + home.path().string(),
                                    "XDG_RUNTIME_DIR=" + run.string(), "XDG_CONFIG_HOME=" + config.string(),
                                    "PATH=/usr/bin:/bin"},
                                   (home.path() / "again.log").string());
    ASSERT_GT(again, 0);
    int againStatus = -1;
    EXPECT_TRUE(waitUntil([&] { return ::waitpid(again, &againStatus, WNOHANG) == again; }, 20));
    EXPECT_TRUE(WIFEXITED(againStatus) && WEXITSTATUS(againStatus) == 0)
        << readFile(home.path() / "again.log");
    std::optional<ClientWindow> settingsWindow;
    EXPECT_TRUE(waitUntil(
        [&] {
            settingsWindow = findClientWindow(
                pid, [](const ClientWindow&, const std::string& t) { return t == "Sorrelwick Settings"; });
            return settingsWindow.has_value();
        },
        10))
        << "the running copy shows its settings window\n"
        << readFile(log);
    if (settingsWindow) {
        EXPECT_EQ(settingsWindow->width, 780);
        EXPECT_EQ(settingsWindow->height, 640);
        EXPECT_EQ(utf8(settingsWindow->window, "_NET_WM_NAME"), "Sorrelwick Settings")
            << "no name of the program appended";
        EXPECT_FALSE(cardinals(settingsWindow->window, "_NET_WM_ICON", XA_CARDINAL).empty());
    }

    ::kill(pid, SIGTERM);
    int status = 0;
    ASSERT_TRUE(waitUntil([&] { return ::waitpid(pid, &status, WNOHANG) == pid; }, 10));
    reap.pid = -1;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << readFile(log);
    const std::string settings = readFile(config / "Sorrelwick" / "settings.json");
    EXPECT_NE(settings.find("\"gestureMap\""), std::string::npos)
        << "the settings file is intact: " << settings;
}

TEST_F(AppOnX, ASlideTurnsTheSoundServerUpWithTheLevelHUDAndACornerDoubleTapMutesIt) {
    if (!PulseServer::installed()) GTEST_SKIP() << "pulseaudio is needed (scripts/deps.sh installs it)";
    if (!startPanel()) GTEST_SKIP() << "tint2 is needed (scripts/deps.sh installs it)";
    if (!startCompositor()) GTEST_SKIP() << "picom is needed (scripts/deps.sh installs it)";
    TempDir soundDir;
    PulseServer sound(soundDir);
    ASSERT_TRUE(sound.start()) << sound.problem();
    const double before = 0.25;
    ASSERT_TRUE(sound.setSinkChannels("testsink", {before, before}));

    // A white window under the HUD's place, so the dark panel stands out in a screenshot.
    makeWindow(600, 50, 390, 630);
    const int row = (32 + height) / 2, column = width - 28 - 52;
    ASSERT_EQ(darkRuns(row, column), std::make_pair(0, 0)) << "the right side is white before the app runs";

    const fs::path run = home.path() / "run", config = home.path() / "xdg";
    fs::create_directories(run);
    fs::permissions(run, fs::perms::owner_all);
    fs::create_directories(config / "Sorrelwick");
    std::ofstream(config / "Sorrelwick" / "settings.json") << "{\"hasOnboarded\": true}\n";

    // The recorded slide, played after three idle seconds so the app is up when the finger lands;
    // two seconds after it, a double tap in the top-right corner, which mutes in the default map.
    const fs::path slide = home.path() / "slide.txt";
    {
        std::ifstream in(MT_TEST_DATA "/right-edge-slide.txt");
        std::ofstream out(slide);
        std::string line;
        bool lead = false;
        double last = 0;
        auto event = [&](double t, const char* typeCode, int value) {
            char row[80];
            std::snprintf(row, sizeof row, "E: %.6f %s %d\n", t, typeCode, value);
            out << row;
        };
        while (std::getline(in, line)) {
            if (line.rfind("E: ", 0) == 0) {
                last = std::stod(line.substr(3));
                if (!lead) event(last - 3.0, "0000 0000", 0);
                lead = true;
            }
            out << line << '\n';
        }
        ASSERT_TRUE(lead);
        for (double tap : {last + 2.0, last + 2.2}) {
            event(tap, "0003 0039", 500);
            event(tap, "0003 0035", 3150);
            event(tap, "0003 0036", 60);
            event(tap, "0003 0000", 3150);
            event(tap, "0003 0001", 60);
            event(tap, "0001 014a", 1);
            event(tap, "0001 0145", 1);
            event(tap, "0000 0000", 0);
            for (double t = tap + 0.008; t < tap + 0.06; t += 0.008)
                event(t, "0000 0000", 0);
            event(tap + 0.06, "0003 0039", -1);
            event(tap + 0.06, "0001 014a", 0);
            event(tap + 0.06, "0001 0145", 0);
            event(tap + 0.06, "0000 0000", 0);
        }
        ASSERT_TRUE(out.good());
    }

    const fs::path log = home.path() / "app.log";
    const std::string marker = "XDG_CONFIG_HOME=" + config.string();
    pid_t pid = startChild({SORRELWICK_APP},
                           {"DISPLAY=" + displayName, "HOME=" + home.path().string(),
                            "XDG_RUNTIME_DIR=" + run.string(), marker, "PATH=/usr/bin:/bin",
                            "PULSE_SERVER=" + sound.address(),
                            "PULSE_COOKIE=" + (soundDir.path() / "cookie").string(),
                            "SORRELWICK_REPLAY=" + slide.string(), "SORRELWICK_REPLAY_PACE=realtime"},
                           log.string());
    ASSERT_GT(pid, 0);
    struct Reap {
        pid_t pid;
        ~Reap() { stopChild(pid); }
    } reap{pid};

    // The HUD shows for a moment only: screenshots are taken all along while the volume moves.
    bool hudSeen = false;
    double level = before;
    std::pair<int, int> runs;
    EXPECT_TRUE(waitUntil(
        [&] {
            if (!hudSeen) {
                runs = darkRuns(row, column);
                hudSeen = runs.first >= 30 && runs.second >= 180;
            }
            if (auto sink = sound.sink("testsink"); sink && !sink->channels.empty())
                level = sink->channels[0];
            return hudSeen && level >= 0.75;
        },
        20))
        << "HUD seen " << hudSeen << " (dark " << runs.first << " across, " << runs.second
        << " down), volume " << level << "\n"
        << readFile(log);

    // The slide's end: the volume settles on a step of 1/16 near the top.
    double settled = -1;
    EXPECT_TRUE(waitUntil(
        [&] {
            auto sink = sound.sink("testsink");
            if (!sink || sink->channels.empty()) return false;
            const bool same = std::abs(sink->channels[0] - settled) < 1e-9;
            settled = sink->channels[0];
            return same && settled >= 0.75;
        },
        20));
    EXPECT_LE(settled, 1.0);
    EXPECT_NEAR(std::remainder(settled, 1.0 / 16), 0.0, 2.0 / 65536) << settled;

    EXPECT_TRUE(waitUntil(
        [&] {
            auto sink = sound.sink("testsink");
            return sink && sink->muted;
        },
        20))
        << "the corner double tap mutes the sound\n"
        << readFile(log);

    ::kill(pid, SIGTERM);
    int status = 0;
    ASSERT_TRUE(waitUntil([&] { return ::waitpid(pid, &status, WNOHANG) == pid; }, 20));
    reap.pid = -1;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << readFile(log);
    const std::string settings = readFile(config / "Sorrelwick" / "settings.json");
    EXPECT_TRUE(std::regex_search(settings, std::regex("\"hasOnboarded\"\\s*:\\s*true")))
        << "the settings file is intact: " << settings;
    EXPECT_TRUE(waitUntil([&] { return processesWith(marker).empty(); }, 20))
        << "no process of the app is left";
}

TEST_F(AppOnLaptopScreen, TheWelcomeFitsItsButtonWorksAndTheMenuStaysOnScreenOnItsGesturesPage) {
    if (!startDefaultPanel()) GTEST_SKIP() << "tint2 is needed (scripts/deps.sh installs it)";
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

    // The panel's top edge: the lowest row any window may use.
    const int panelTop = height - 30;
    std::optional<ClientWindow> welcome;
    ASSERT_TRUE(waitUntil(
        [&] {
            welcome = findClientWindow(
                pid, [](const ClientWindow&, const std::string& t) { return t == "Welcome to Sorrelwick"; });
            return welcome.has_value();
        },
        20))
        << readFile(log);
    // Placed and framed: the whole frame, title bar included, inside the screen above the panel.
    XRectangle frame{};
    EXPECT_TRUE(waitUntil(
        [&] {
            frame = outerFrame(welcome->window);
            return frame.height > welcome->height;
        },
        10));
    EXPECT_GE(frame.y, 0) << "the title bar is on the screen";
    EXPECT_LE(frame.y + frame.height, panelTop) << "the frame ends above the panel";
    EXPECT_GE(frame.x, 0);
    EXPECT_LE(frame.x + frame.width, width);

    // The finishing button sits at the bottom right of the view (28 from its edges): a click
    // there finishes the welcome, which closes the window.
    welcome = findClientWindow(
        pid, [](const ClientWindow&, const std::string& t) { return t == "Welcome to Sorrelwick"; });
    ASSERT_TRUE(welcome);
    click(welcome->x + welcome->width - 40 - 28 - 20, welcome->y + welcome->height - 28 - 12);
    EXPECT_TRUE(waitUntil(
        [&] {
            return !findClientWindow(
                pid, [](const ClientWindow&, const std::string& t) { return t == "Welcome to Sorrelwick"; });
        },
        10))
        << "the button was clickable and finished the welcome";

    // The icon in the bottom panel; a click opens the menu above it.
    const auto icon = settledIcon(
        pid,
        [&](const ClientWindow& f, const std::string&) {
            return f.y >= panelTop - 2 && f.width <= 32 && f.height <= 32;
        },
        20);
    ASSERT_TRUE(icon) << "no icon in the panel's tray\n" << readFile(log);
    std::optional<ClientWindow> menu;
    auto findMenu = [&] {
        menu = findClientWindow(pid, [&](const ClientWindow& f, const std::string&) {
            return f.width >= 280 && f.width <= 320 && f.y + f.height <= icon->y;
        });
        return menu.has_value();
    };
    ASSERT_TRUE(clickUntil(*icon, findMenu)) << "a click on the icon opens the menu window above it";
    const int controlsHeight = menu->height;
    EXPECT_LE(icon->y - (menu->y + menu->height), 12) << "hanging from the icon";

    // The page picker lies under the header; its right half is the Gestures page.
    for (int y = 40; y <= 90 && menu->height < controlsHeight + 40; y += 5) {
        click(menu->x + menu->width * 3 / 4, menu->y + y);
        waitUntil([&] { return findMenu() && menu->height >= controlsHeight + 40; }, 1);
    }
    ASSERT_GE(menu->height, controlsHeight + 40) << "the Gestures page never showed";
    EXPECT_TRUE(waitUntil(
        [&] {
            return findMenu() && menu->y >= 0 && menu->y + menu->height <= panelTop && menu->x >= 0 &&
                   menu->x + menu->width <= width && icon->y - (menu->y + menu->height) <= 12;
        },
        5))
        << "the Gestures page is inside the screen, above the panel, still hanging from the icon: " << menu->x
        << "," << menu->y << " " << menu->width << "x" << menu->height;

    ::kill(pid, SIGTERM);
    int status = 0;
    ASSERT_TRUE(waitUntil([&] { return ::waitpid(pid, &status, WNOHANG) == pid; }, 10));
    reap.pid = -1;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << readFile(log);
}

namespace {

/// How often a thread of a process has slept and been woken so far (its voluntary context
/// switches, as scripts/idle-wakeups.sh counts them); -1 once it is gone.
long wakeUps(pid_t pid, pid_t thread) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/task/" + std::to_string(thread) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("voluntary_ctxt_switches:", 0) == 0) return std::stol(line.substr(24));
    return -1;
}

} // namespace

// A tray lays the icon out and paints behind it a moment after it docks: the icon follows what
// the tray's windows report rather than looking again and again, so the main thread sleeps
// while the desktop is busiest starting.
TEST_F(AppOnLaptopScreen, OnTint2sDarkPanelTheIconTurnsLightAndTheMainThreadMostlySleepsAfterDocking) {
    if (!startDefaultPanel()) GTEST_SKIP() << "tint2 is needed (scripts/deps.sh installs it)";
    const fs::path run = home.path() / "run", config = home.path() / "xdg";
    fs::create_directories(run);
    fs::permissions(run, fs::perms::owner_all);
    fs::create_directories(config / "Sorrelwick");
    std::ofstream(config / "Sorrelwick" / "settings.json")
        << "{\"hasOnboarded\": true, \"eyeBreaks\": false}\n";
    const fs::path log = home.path() / "app.log";
    const pid_t pid = startChild({SORRELWICK_APP},
                                 {"DISPLAY=" + displayName, "HOME=" + home.path().string(),
                                  "XDG_RUNTIME_DIR=" + run.string(), "XDG_CONFIG_HOME=" + config.string(),
                                  "PATH=/usr/bin:/bin"},
                                 log.string());
    ASSERT_GT(pid, 0);
    struct Reap {
        pid_t pid;
        ~Reap() { stopChild(pid); }
    } reap{pid};

    const int panelTop = height - 30;
    const auto icon = settledIcon(
        pid,
        [&](const ClientWindow& f, const std::string&) {
            return f.y >= panelTop - 2 && f.width <= 32 && f.height <= 32;
        },
        20);
    ASSERT_TRUE(icon) << "no icon in the panel's tray\n" << readFile(log);

    constexpr double seconds = 15;
    const long before = wakeUps(pid, pid);
    const auto start = std::chrono::steady_clock::now();
    waitUntil(
        [&] { return std::chrono::steady_clock::now() - start >= std::chrono::duration<double>(seconds); },
        seconds + 1);
    const long after = wakeUps(pid, pid);
    ASSERT_GE(before, 0);
    ASSERT_GE(after, before) << "the program ended\n" << readFile(log);
    // Looking at the panel for 15 s after docking cost 35-90 a second; now a handful in all,
    // beside the start's own work (the settings view laid out once, 1.5 s after launch).
    const double perSecond = static_cast<double>(after - before) / seconds;
    std::fprintf(stderr, "main thread: %.1f wake-ups a second after docking\n", perSecond);
    EXPECT_LE(perSecond, 15.0) << after - before << " wake-ups in " << seconds << " s";

    // Light drawing on the dark panel: the icon's brightest pixels stand well above the panel's.
    XSync(display, False);
    XImage* shot = XGetImage(display, root, icon->x - 3, icon->y - 3, static_cast<unsigned>(icon->width + 6),
                             static_cast<unsigned>(icon->height + 6), AllPlanes, ZPixmap);
    ASSERT_NE(shot, nullptr);
    auto luma = [&](int x, int y) {
        const unsigned long p = XGetPixel(shot, x, y);
        return (static_cast<int>((p >> 16) & 0xff) * 3 + static_cast<int>((p >> 8) & 0xff) * 6 +
                static_cast<int>(p & 0xff)) /
               10;
    };
    std::vector<int> ring;
    int light = 0;
    for (int y = 0; y < icon->height + 6; ++y)
        for (int x = 0; x < icon->width + 6; ++x) {
            const bool inside = x >= 3 && x < icon->width + 3 && y >= 3 && y < icon->height + 3;
            if (!inside) ring.push_back(luma(x, y));
            light += inside && luma(x, y) > 200;
        }
    XDestroyImage(shot);
    std::nth_element(ring.begin(), ring.begin() + static_cast<std::ptrdiff_t>(ring.size() / 2), ring.end());
    const int panelLuma = ring[ring.size() / 2];
    EXPECT_LT(panelLuma, 100) << "tint2's own panel is dark";
    EXPECT_GT(light, 20) << "the icon is drawn light on it";
}

namespace {

/// The recorded right-edge slide, five times slower (a second rather than a fifth), played after
/// three idle seconds so the app is up when the finger lands.
void writeSlide(const fs::path& to) {
    std::ifstream in(MT_TEST_DATA "/right-edge-slide.txt");
    std::ofstream out(to);
    std::string line;
    std::optional<double> first;
    auto event = [&](double t, const std::string& rest) {
        char time[32];
        std::snprintf(time, sizeof time, "E: %.6f", t);
        out << time << rest << '\n';
    };
    while (std::getline(in, line)) {
        if (line.rfind("E: ", 0) != 0) {
            out << line << '\n';
            continue;
        }
        std::size_t used = 0;
        const double t = std::stod(line.substr(3), &used);
        if (!first) {
            first = t;
            event(t - 3.0, " 0000 0000 0");
        }
        event(*first + (t - *first) * 5, line.substr(3 + used));
    }
}

/// What the screen shows at the right edge while a slide runs, over every screenshot taken.
struct EdgeLook {
    bool meterSeen = false; // the level meter's dark card with its light bar, unobscured
    int darkStrip = 0;      // most dark pixels down a column beside the meter, inside the glow's reach
    bool glowSeen = false;  // the volume colour's blue at the edge
};

} // namespace

class GlowOnX : public AppOnX {
protected:
    /// Starts the app with a replayed right-edge slide over a white window and watches the edge
    /// until the volume has gone up.
    EdgeLook slide() {
        EdgeLook look;
        TempDir soundDir;
        PulseServer sound(soundDir);
        if (!sound.start()) {
            ADD_FAILURE() << sound.problem();
            return look;
        }
        sound.setSinkChannels("testsink", {0.25, 0.25});
        makeWindow(600, 50, 390, 630);

        const fs::path run = home.path() / "run", config = home.path() / "xdg";
        fs::create_directories(run);
        fs::permissions(run, fs::perms::owner_all);
        fs::create_directories(config / "Sorrelwick");
        std::ofstream(config / "Sorrelwick" / "settings.json") << "{\"hasOnboarded\": true}\n";
        const fs::path replay = home.path() / "slide.txt", log = home.path() / "app.log";
        writeSlide(replay);
        const pid_t pid = startChild(
            {SORRELWICK_APP},
            {"DISPLAY=" + displayName, "HOME=" + home.path().string(), "XDG_RUNTIME_DIR=" + run.string(),
             "XDG_CONFIG_HOME=" + config.string(), "PATH=/usr/bin:/bin", "PULSE_SERVER=" + sound.address(),
             "PULSE_COOKIE=" + (soundDir.path() / "cookie").string(), "SORRELWICK_REPLAY=" + replay.string(),
             "SORRELWICK_REPLAY_PACE=realtime"},
            log.string());
        struct Reap {
            pid_t pid;
            ~Reap() { stopChild(pid); }
        } reap{pid};

        // The meter: 64 x 240 at 28 from the right edge, centred on the screen below the panel.
        const int meterLeft = width - 92, meterTop = (32 + height) / 2 - 120;
        const int beside = width - 14; // between the meter and the edge line, over the white window
        double level = 0.25;
        auto changedAt = std::chrono::steady_clock::now();
        const bool done = waitUntil(
            [&] {
                XSync(display, False);
                // Only the band the glow may cover, so screenshots come often during the slide.
                constexpr int band = 110;
                if (XImage* shot =
                        XGetImage(display, root, width - band, 0, band, height, AllPlanes, ZPixmap)) {
                    auto rgb = [&](int x, int y) {
                        const unsigned long p = XGetPixel(shot, x - (width - band), y);
                        return std::array<int, 3>{static_cast<int>((p >> 16) & 0xff),
                                                  static_cast<int>((p >> 8) & 0xff),
                                                  static_cast<int>(p & 0xff)};
                    };
                    auto luma = [&](int x, int y) {
                        const auto c = rgb(x, y);
                        return (c[0] * 3 + c[1] * 6 + c[2]) / 10;
                    };
                    int dark = 0, light = 0;
                    for (int y = meterTop; y < meterTop + 240; ++y)
                        for (int x = meterLeft; x < meterLeft + 64; x += 2) {
                            const int l = luma(x, y);
                            dark += l < 80;
                            light += l > 180;
                        }
                    look.meterSeen = look.meterSeen || (dark > 2000 && light > 40);
                    int strip = 0;
                    for (int y = 100; y < height - 50; ++y)
                        strip += luma(beside, y) < 110;
                    look.darkStrip = std::max(look.darkStrip, strip);
                    for (int y = 40; y < height && !look.glowSeen; ++y)
                        for (int x = width - 8; x < width; ++x) {
                            const auto c = rgb(x, y);
                            if (c[2] > 140 && c[2] - c[0] > 30) look.glowSeen = true;
                        }
                    XDestroyImage(shot);
                }
                if (auto sink = sound.sink("testsink"); sink && !sink->channels.empty()) {
                    if (sink->channels[0] != level) changedAt = std::chrono::steady_clock::now();
                    level = sink->channels[0];
                }
                // Watched to the slide's end: the volume high and still for a second.
                return look.meterSeen && level >= 0.75 &&
                       std::chrono::steady_clock::now() - changedAt > std::chrono::seconds(1);
            },
            20);
        EXPECT_TRUE(done) << "meter seen " << look.meterSeen << ", volume " << level << "\n" << readFile(log);
        return look;
    }
};

TEST_F(GlowOnX, WithoutACompositorTheGlowIsALineThatLeavesTheLevelMeterInSight) {
    if (!PulseServer::installed()) GTEST_SKIP() << "pulseaudio is needed (scripts/deps.sh installs it)";
    if (!startPanel()) GTEST_SKIP() << "tint2 is needed (scripts/deps.sh installs it)";
    const EdgeLook look = slide();
    EXPECT_TRUE(look.meterSeen);
    EXPECT_EQ(look.darkStrip, 0) << "no dark strip along the edge";
    EXPECT_TRUE(look.glowSeen) << "the line shows in the volume colour";
}

TEST_F(GlowOnX, WithACompositorTheGlowShinesAsBefore) {
    if (!PulseServer::installed()) GTEST_SKIP() << "pulseaudio is needed (scripts/deps.sh installs it)";
    if (!startPanel()) GTEST_SKIP() << "tint2 is needed (scripts/deps.sh installs it)";
    if (!startCompositor()) GTEST_SKIP() << "picom is needed (scripts/deps.sh installs it)";
    const EdgeLook look = slide();
    EXPECT_TRUE(look.meterSeen);
    EXPECT_EQ(look.darkStrip, 0) << "the soft glow is light, never dark";
    EXPECT_TRUE(look.glowSeen);
}
