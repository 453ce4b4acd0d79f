// SPDX-License-Identifier: GPL-3.0-or-later
#include "LinuxTestSupport.h"
#include "actions/SystemActions.h"
#include "core/VirtualScheduler.h"
#include "platform/fake/FakeBackgroundQueue.h"
#include "platform/fake/FakeEventPoster.h"
#include "platform/fake/FakeWindowAccess.h"
#include "platform/linux/desktop/LinuxProcessLauncher.h"
#include "platform/linux/desktop/LinuxScriptRunner.h"
#include "platform/linux/desktop/LinuxWorkspace.h"
#include "platform/linux/desktop/ShortcutsFolder.h"
#include "platform/linux/process/Spawn.h"

#include <gtest/gtest.h>

namespace sorrelwick {
namespace {

using namespace sorrelwick::testing;

// The real Linux launcher, workspace and script runner under the domain's SystemActions, with the
// Shortcuts folder, the desktop's tools and the settings store all inside a temporary folder.
class LinuxLaunchTest : public ::testing::Test {
protected:
    // dir is declared before path_, so dir.path() is valid here. The tools folder comes first on
    // PATH, so its scripts win over the system's programs of the same name.
    LinuxLaunchTest() : path_("PATH", (tools() / "").string() + ":" + systemPath()) {}

    // Falls back to /usr/bin:/bin when PATH is not set.
    static std::string systemPath() {
        const char* p = std::getenv("PATH");
        return p ? p : "/usr/bin:/bin";
    }
    std::filesystem::path shortcuts() const { return dir.path() / "Shortcuts"; }
    std::filesystem::path tools() const { return dir.path() / "bin"; }
    std::filesystem::path out() const { return dir.path() / "out"; }

    // The three folders are created for each test, inside that test's own temporary folder.
    void SetUp() override {
        std::filesystem::create_directories(shortcuts());
        std::filesystem::create_directories(tools());
        std::filesystem::create_directories(out());
    }

    // A stand-in desktop tool that writes its arguments, one per line, to out/<name> and exits
    // with `status`.
    void fakeTool(const std::string& name, int status = 0) {
        // The script writes to <name>.tmp and then renames it. Once out/<name> exists it is
        // complete, so toolArgs never reads a half-written list.
        writeFile(tools() / name,
                  "#!/bin/sh\nf='" + (out() / name).string() +
                      "'\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > "
                      "\"$f.tmp\"\nmv \"$f.tmp\" \"$f\"\nexit " +
                      std::to_string(status) + "\n",
                  true);
    }
    // Waits through waitUntil for the tool's output. "(never ran)" makes a tool that never started
    // show plainly in the failure message.
    std::string toolArgs(const std::string& name) {
        auto f = out() / name;
        if (!waitUntil([&] { return std::filesystem::exists(f); })) return "(never ran)";
        return readFile(f);
    }
    // Every body runs under /bin/sh. executable=false lets a test make a file the folder must
    // ignore.
    void shortcut(const std::string& name, const std::string& body, bool executable = true) {
        writeFile(shortcuts() / name, "#!/bin/sh\n" + body + "\n", executable);
    }

    TempDir dir;
    ScopedEnv path_;
    // The desktop gets no key sink here. The Shortcuts folder it uses is the same one the tests
    // write to.
    DesktopActions desktop{DesktopEnvironment{DesktopEnvironment::Shell::gnome, false}, nullptr,
                           X11Desktop(":65000"), ShortcutsFolder(dir.path() / "Shortcuts")};
    LinuxProcessLauncher processes{desktop};
    LinuxWorkspace workspace{desktop};
    LinuxScriptRunner scripts{desktop};
    FakeEventPoster events;
    FakeWindowAccess windows;
    FakeBackgroundQueue background;
    VirtualScheduler scheduler;
    // SystemActions runs on the real Linux launcher, workspace and script runner. The other ports
    // are recording fakes, and the background queue runs only when runAll() is called.
    SystemActions actions{{events, processes, workspace, windows, scripts, background, scheduler}};
};

// Only executable regular files that are not hidden count. The expected order fits a bytewise
// sort: "Away mode" (capital A) comes before "morning", and "Émile", whose first UTF-8 byte is
// above ASCII, comes last.
TEST_F(LinuxLaunchTest, ShortcutNamesAreTheExecutableFilesSorted) {
    shortcut("morning", "true");
    shortcut("Away mode", "true");
    shortcut("Émile", "true");
    shortcut("notes.txt", "true", false); // not executable
    shortcut(".hidden", "true");          // hidden
    std::filesystem::create_directory(shortcuts() / "folder");
    EXPECT_EQ(actions.shortcutNames(), (std::vector<std::string>{"Away mode", "morning", "Émile"}));
}

// A missing folder gives an empty list, not an error.
TEST_F(LinuxLaunchTest, NoShortcutsFolderMeansNoNames) {
    std::filesystem::remove_all(shortcuts());
    EXPECT_TRUE(actions.shortcutNames().empty());
}

// Spaces, quotes and a semicolon in the name would break, or run something else, if the name went
// through a shell; the marker appears only when the exact file runs.
TEST_F(LinuxLaunchTest, RunningAShortcutRunsTheScriptByName) {
    auto marker = out() / "shortcut-ran";
    shortcut("Say \"hi\"; now", "echo done > '" + marker.string() + ".tmp' && mv '" + marker.string() +
                                    ".tmp' '" + marker.string() + "'");
    actions.runShortcut("Say \"hi\"; now");
    ASSERT_TRUE(waitUntil([&] { return std::filesystem::exists(marker); }));
    EXPECT_EQ(readFile(marker), "done\n");
}

// Each name must fail to resolve and must launch nothing. The list covers an empty name, dot
// entries, parent traversal, a subfolder, an absolute path, a hidden file, an embedded NUL, a
// missing file, and "outside", which exists only outside the folder.
TEST_F(LinuxLaunchTest, ANameNeverLeavesTheFolder) {
    // Executables outside the folder that a crafted name would reach.
    auto outside = dir.path() / "outside";
    writeFile(outside, "#!/bin/sh\ntouch '" + (out() / "escaped").string() + "'\n", true);
    std::filesystem::create_directory(shortcuts() / "sub");
    writeFile(shortcuts() / "sub" / "inner", "#!/bin/sh\ntouch '" + (out() / "escaped").string() + "'\n",
              true);
    shortcut(".hidden", "touch '" + (out() / "escaped").string() + "'");
    ShortcutsFolder folder(shortcuts());
    const std::vector<std::string> names = {
        "",          ".",       "..",      "../outside",           "sub/inner",
        "/bin/true", ".hidden", "missing", std::string("a\0b", 3), "outside"};
    for (const auto& name : names) {
        EXPECT_EQ(folder.resolve(name), std::nullopt) << name;
        actions.runShortcut(name);
    }
    // A Shortcut that does run proves the launches above had their chance.
    auto marker = out() / "ok";
    shortcut("ok", "touch '" + marker.string() + "'");
    actions.runShortcut("ok");
    ASSERT_TRUE(waitUntil([&] { return std::filesystem::exists(marker); }));
    // Any of the three reachable scripts would have created out/escaped.
    EXPECT_FALSE(std::filesystem::exists(out() / "escaped"));
}

// Arguments with spaces and quotes must arrive unchanged, one per line. An absent program makes
// launch() false and readOutput() nullopt.
TEST_F(LinuxLaunchTest, OtherToolsStartDirectly) {
    auto tool = tools() / "mytool";
    fakeTool("mytool");
    EXPECT_TRUE(processes.launch(tool.string(), {"x y", "'; rm -rf /'"}));
    EXPECT_EQ(toolArgs("mytool"), "x y\n'; rm -rf /'\n");
    EXPECT_FALSE(processes.launch((tools() / "absent").string(), {}));
    EXPECT_EQ(processes.readOutput((tools() / "absent").string(), {}), std::nullopt);
}

TEST_F(LinuxLaunchTest, WebsitesGoToTheURLHandler) {
    fakeTool("xdg-open");
    EXPECT_TRUE(actions.openURL("  example.org/a?q=1&r=2 "));
    EXPECT_EQ(toolArgs("xdg-open"), "https://example.org/a?q=1&r=2\n");
    EXPECT_FALSE(actions.openURL("bad address"));
}

// A handler that exits with status 3 makes openURL false.
TEST_F(LinuxLaunchTest, ARefusingHandlerIsFalse) {
    fakeTool("xdg-open", 3);
    EXPECT_FALSE(actions.openURL("example.org"));
}

// The first handler loops until the release file exists. openURL must still return true well
// before 20 s, and the file is written afterwards only to let the script end.
TEST_F(LinuxLaunchTest, TheHandlersAnswerIsAwaitedBrieflyOnly) {
    // A handler still running after the wait has taken the address (xdg-open without a desktop
    // runs the browser in the foreground); refusals come while it is still looking.
    auto release = out() / "release";
    writeFile(tools() / "xdg-open",
              "#!/bin/sh\nwhile [ ! -e '" + release.string() + "' ]; do sleep 0.05; done\nexit 0\n", true);
    auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(actions.openURL("example.org"));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20))
        << "the main thread waits for the handler";
    writeFile(release, "");

    // A new file, not the one the first handler's shell is still reading.
    writeFile(tools() / "xdg-open.new", "#!/bin/sh\nsleep 0.3\nexit 4\n", true);
    // rename swaps the directory entry while the first shell keeps reading its open file. The new
    // handler fails with status 4 after 0.3 s, inside the brief wait, so openURL is false.
    std::filesystem::rename(tools() / "xdg-open.new", tools() / "xdg-open");
    EXPECT_FALSE(actions.openURL("example.org"));
}

// A .desktop file goes to "gio launch", an executable program runs itself, and a document goes to
// xdg-open. A missing path is false.
TEST_F(LinuxLaunchTest, ApplicationsOpenByKind) {
    fakeTool("gio");
    fakeTool("xdg-open");
    auto desktopFile = dir.path() / "My App.desktop";
    writeFile(desktopFile, "[Desktop Entry]\nType=Application\nExec=true\n");
    EXPECT_TRUE(actions.openApp(desktopFile.string()));
    EXPECT_EQ(toolArgs("gio"), "launch\n" + desktopFile.string() + "\n");

    auto marker = out() / "app-ran";
    auto program = dir.path() / "program";
    writeFile(program, "#!/bin/sh\ntouch '" + marker.string() + "'\n", true);
    EXPECT_TRUE(actions.openApp(program.string()));
    EXPECT_TRUE(waitUntil([&] { return std::filesystem::exists(marker); }));

    auto document = dir.path() / "notes.txt";
    writeFile(document, "hello");
    EXPECT_TRUE(actions.openApp(document.string()));
    EXPECT_EQ(toolArgs("xdg-open"), document.string() + "\n");

    EXPECT_FALSE(actions.openApp((dir.path() / "missing.desktop").string()));
}

TEST_F(LinuxLaunchTest, DarkModeFlipsTheColourScheme) {
    // GLib's key-file settings backend keeps the store in our folder.
    if (!Spawn::findExecutable("gsettings")) GTEST_SKIP() << "gsettings is not installed";
    ScopedEnv backend("GSETTINGS_BACKEND", "keyfile");
    ScopedEnv config("XDG_CONFIG_HOME", (dir.path() / "config").string());
    auto read = [] {
        auto g = Spawn::findExecutable("gsettings");
        auto r = Spawn::run({*g, "get", "org.gnome.desktop.interface", "color-scheme"}, 5, true);
        return r ? r->output : std::string("(failed)");
    };
    ASSERT_EQ(read(), "'default'\n") << "the schema org.gnome.desktop.interface is missing";
    actions.toggleDarkMode();
    // The toggle is only queued; background.runAll() is what runs it, and a second toggle returns
    // the scheme to 'default'.
    EXPECT_EQ(read(), "'default'\n") << "the script must not run on the calling thread";
    background.runAll();
    EXPECT_EQ(read(), "'prefer-dark'\n");
    actions.toggleDarkMode();
    background.runAll();
    EXPECT_EQ(read(), "'default'\n");
}

// Keys and buttons go into one list as (code, pressed) pairs, in the order they were tapped.
struct TapSink final : KeySink {
    void key(int c, bool d) override { events.emplace_back(c, d); }
    void button(int c, bool d) override { events.emplace_back(c, d); }
    bool carriesMediaKeys() const override { return true; }
    std::vector<std::pair<int, bool>> events;
};

TEST_F(LinuxLaunchTest, DesktopIntentsRunTheirToolsAndTapTheirKeys) {
    TapSink sink;
    DesktopActions gnome(DesktopEnvironment{DesktopEnvironment::Shell::gnome, false}, &sink,
                         X11Desktop(":65000"), ShortcutsFolder(shortcuts()));
    fakeTool("loginctl");
    gnome.perform(DesktopIntent::LockSession{});
    EXPECT_EQ(toolArgs("loginctl"), "lock-session\n");

    // A full screenshot taps Print inside a Shift press, and the launcher taps Super, giving the
    // nested order below.
    gnome.perform(DesktopIntent::Screenshot{SystemActions::ScreenshotKind::full, false});
    gnome.perform(DesktopIntent::OpenLauncher{});
    const int shift = 42, print = 99, super = 125;
    EXPECT_EQ(
        sink.events,
        (std::vector<std::pair<int, bool>>{
            {shift, true}, {print, true}, {print, false}, {shift, false}, {super, true}, {super, false}}));

    // Through the launcher port, as SystemActions.sleepDisplay reaches it on KDE Wayland.
    fakeTool("kscreen-doctor");
    DesktopActions kde(DesktopEnvironment{DesktopEnvironment::Shell::kde, false}, &sink, X11Desktop(":65000"),
                       ShortcutsFolder(shortcuts()));
    LinuxProcessLauncher kdeProcesses(kde);
    // On KDE the launcher turns "/usr/bin/pmset displaysleepnow" into "kscreen-doctor --dpms off".
    EXPECT_TRUE(kdeProcesses.launch("/usr/bin/pmset", {"displaysleepnow"}));
    EXPECT_EQ(toolArgs("kscreen-doctor"), "--dpms\noff\n");
}

} // namespace
} // namespace sorrelwick
