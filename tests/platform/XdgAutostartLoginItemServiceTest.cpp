// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/desktop/XdgAutostartLoginItemService.h"
#include "app/services/LoginItem.h"
#include "core/Log.h"
#include "platform/linux/desktop/DesktopEntry.h"

#include "ChildProcess.h"
#include "LinuxTestSupport.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

using namespace sorrelwick;
using namespace sorrelwick::testing;
using Status = LoginItemService::Status;
namespace fs = std::filesystem;

namespace {

/// An autostart folder of its own and a program path to point at.
struct Autostart {
    // Members initialise in declaration order, not in the order this list gives. config is
    // declared first, so config.path() is valid when entry is built, and service, declared last,
    // receives the finished entry and program.
    explicit Autostart(fs::path programPath = "/opt/sorrelwick/bin/sorrelwick")
        : program(std::move(programPath)), entry(config.path() / "autostart" / "sorrelwick.desktop"),
          service(entry, program) {}

    // Lists the names in the autostart folder, which shows whether a write left a stray temporary
    // file behind. directory_iterator throws if the folder does not exist.
    std::vector<std::string> folderContents() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(entry.parent_path()))
            names.push_back(e.path().filename().string());
        return names;
    }
    // Writes straight to the entry path, bypassing the service, so a test can set up an entry that
    // was already there.
    void writeEntry(const std::string& text) const { config.write("autostart/sorrelwick.desktop", text); }

    TempDir config;
    fs::path program;
    fs::path entry;
    // The service is built from entry and program. A case that moves entry has to build a new
    // service as well, as one failure case below does.
    XdgAutostartLoginItemService service;
};

// Matches the layout the service writes. `extra` is appended inside the same group unless it
// starts with a group header of its own.
std::string entryText(const std::string& exec, const std::string& extra = "") {
    return "[Desktop Entry]\nType=Application\nName=Sorrelwick\nExec=" + exec + "\n" + extra;
}

} // namespace

// Registration must write exactly six lines in a fixed key order, with the program path as both
// TryExec and Exec. Status then reads that file back.
TEST(XdgAutostartTest, RegisteringWritesTheEntryAndUnregisteringRemovesIt) {
    Autostart a;
    EXPECT_EQ(a.service.status(), Status::notRegistered);
    EXPECT_EQ(a.service.registerApp(), std::nullopt);
    EXPECT_EQ(readFile(a.entry), "[Desktop Entry]\n"
                                 "Type=Application\n"
                                 "Name=Sorrelwick\n"
                                 "TryExec=/opt/sorrelwick/bin/sorrelwick\n"
                                 "Exec=/opt/sorrelwick/bin/sorrelwick\n"
                                 "X-GNOME-Autostart-enabled=true\n");
    EXPECT_EQ(a.service.status(), Status::enabled);
    EXPECT_EQ(a.folderContents(), std::vector<std::string>{"sorrelwick.desktop"}) << "no temporary file left";
    // Only the permission bits are compared: owner read-write, group and others read.
    struct stat st {};
    ASSERT_EQ(::stat(a.entry.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);

    EXPECT_EQ(a.service.unregisterApp(), std::nullopt);
    EXPECT_FALSE(fs::exists(a.entry));
    EXPECT_EQ(a.service.status(), Status::notRegistered);
    // Removing again succeeds, because absence is the state that was wanted.
    EXPECT_EQ(a.service.unregisterApp(), std::nullopt) << "nothing to remove is no failure";
}

// An old entry that runs another program and is hidden reports notRegistered. Registering must
// drop every old key instead of merging into them.
TEST(XdgAutostartTest, RegisteringReplacesAnOldEntryWhole) {
    Autostart a;
    a.writeEntry(entryText("/somewhere/else", "Hidden=true\nComment=left from before\n"));
    struct stat before {};
    ASSERT_EQ(::stat(a.entry.c_str(), &before), 0);
    EXPECT_EQ(a.service.status(), Status::notRegistered);
    EXPECT_EQ(a.service.registerApp(), std::nullopt);
    EXPECT_EQ(a.service.status(), Status::enabled);
    std::string text = readFile(a.entry);
    EXPECT_EQ(text.find("Hidden"), std::string::npos);
    EXPECT_EQ(text.find("Comment"), std::string::npos);
    // Renamed into place, not rewritten in place: a reader never sees half an entry.
    struct stat after {};
    ASSERT_EQ(::stat(a.entry.c_str(), &after), 0);
    // A different inode shows that a new file was renamed over the old one.
    EXPECT_NE(before.st_ino, after.st_ino);
}

// Status is enabled only when the [Desktop Entry] group has an unlocalised Exec whose first
// argument is this program and no Hidden=true in that group. Arguments and field codes after the
// program are ignored and quotes are parsed. A bare name or a longer path does not match, an
// unclosed quote fails the parse, and keys in other groups do not count.
TEST(XdgAutostartTest, OnlyAnEntryThatRunsThisProgramAndIsNotHiddenIsEnabled) {
    struct Case {
        const char* name;
        std::string text;
        Status status;
    };
    const std::string ours = "/opt/sorrelwick/bin/sorrelwick";
    const Case cases[] = {
        {"ours", entryText(ours), Status::enabled},
        {"ours with arguments and a field code", entryText(ours + " --quiet %U"), Status::enabled},
        {"ours, quoted, blanks around the equals sign",
         "[Desktop Entry]\nType=Application\nExec = \"" + ours + "\"\n", Status::enabled},
        {"hidden", entryText(ours, "Hidden=true\n"), Status::notRegistered},
        {"hidden=false", entryText(ours, "Hidden=false\n"), Status::enabled},
        {"another program", entryText("/usr/bin/sorrelwick"), Status::notRegistered},
        {"our name without a path", entryText("sorrelwick"), Status::notRegistered},
        {"a longer path", entryText(ours + "-old"), Status::notRegistered},
        {"no Exec", "[Desktop Entry]\nType=Application\nName=Sorrelwick\n", Status::notRegistered},
        {"an open quote", entryText("\"" + ours), Status::notRegistered},
        {"Exec in another group", "[Desktop Entry]\nName=S\n[Desktop Action x]\nExec=" + ours + "\n",
         Status::notRegistered},
        {"a localised Exec only", "[Desktop Entry]\nExec[de]=" + ours + "\n", Status::notRegistered},
        {"Hidden in another group", entryText(ours, "[Desktop Action x]\nHidden=true\n"), Status::enabled},
        {"empty file", "", Status::notRegistered},
    };
    // A fresh Autostart for each case, so no entry from the previous case remains.
    for (const auto& c : cases) {
        Autostart a(ours);
        a.writeEntry(c.text);
        EXPECT_EQ(a.service.status(), c.status) << c.name;
    }
}

// A folder or a FIFO at the entry path reports notRegistered. Opening a FIFO for reading with no
// writer can block, so the second check shows that status does not wait on it.
TEST(XdgAutostartTest, AnEntryThatIsNotAFileIsNotOurs) {
    Autostart a;
    fs::create_directories(a.entry);
    EXPECT_EQ(a.service.status(), Status::notRegistered);
    fs::remove(a.entry);
    ASSERT_EQ(::mkfifo(a.entry.c_str(), 0600), 0);
    EXPECT_EQ(a.service.status(), Status::notRegistered) << "and a FIFO does not hang the read";
}

// The program path and the Exec path differ only by a symlinked folder, so the match must resolve
// links rather than compare the text.
TEST(XdgAutostartTest, AnEntryPointingAtALinkToThisProgramIsEnabled) {
    TempDir bin;
    fs::path program = bin.write("real/sorrelwick", "");
    fs::create_directory_symlink(bin.path() / "real", bin.path() / "link");
    Autostart a(program);
    a.writeEntry(entryText((bin.path() / "link" / "sorrelwick").string()));
    EXPECT_EQ(a.service.status(), Status::enabled);
}

// Each path is registered, parsed back with the entry reader and must yield the same single
// argument. The paths cover blanks, shell-special characters, percent signs that look like field
// codes, tab and newline, and non-ASCII text.
TEST(XdgAutostartTest, PathsWithBlanksAndReservedCharactersSurviveTheRoundTrip) {
    const std::string paths[] = {
        "/opt/My Apps/sorrelwick",
        "/tmp/it's \"quoted\" $HOME `date` back\\slash/sorrelwick",
        "/tmp/;&|<>~*?#()/sorrelwick",
        "/tmp/100%/%f %U %%/sorrelwick",
        "/tmp/tab\there/new\nline/sorrelwick",
        "/tmp/\u00fcn\u00efc\u00f6d\u00e9 \u65e5\u672c/sorrelwick",
    };
    for (const auto& path : paths) {
        Autostart a(path);
        ASSERT_EQ(a.service.registerApp(), std::nullopt) << path;
        std::string text = readFile(a.entry);
        auto exec = DesktopEntry::value(text, "Exec");
        ASSERT_TRUE(exec) << text;
        EXPECT_EQ(DesktopEntry::execArguments(*exec), std::vector<std::string>{path}) << *exec;
        EXPECT_EQ(a.service.status(), Status::enabled) << path;
        // One key per line: a line break in the path is escaped.
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 6) << text;
    }
}

// Registers a shell script at a path full of reserved characters and launches the entry with gio.
// The script writes its argument count to a marker, so "0\n" shows the whole path arrived as one
// program with no stray arguments.
TEST(XdgAutostartTest, TheDesktopsOwnLauncherRunsTheProgramAtAnOddPath) {
    // GLib reads the entry the way GNOME's session does. (It cannot run a program whose path holds
    // "%", whatever the entry says, so that character is checked above against the format only.)
    if (!fs::exists("/usr/bin/gio")) GTEST_SKIP() << "gio (libglib2.0-bin) is not installed";
    TempDir dir;
    fs::path marker = dir.path() / "ran";
    fs::path program = dir.path() / "it's \"q\" $HOME `x` \\ b;&|<>~*?#() \u00fc\tt" / "run me";
    fs::create_directories(program.parent_path());
    writeFile(program, "#!/bin/sh\necho \"$#\" > '" + marker.string() + "'\n", true);
    Autostart a(program);
    ASSERT_EQ(a.service.registerApp(), std::nullopt);

    // The child gets a minimal environment, with HOME set to the temporary folder, and its output
    // goes to a log that is shown on failure.
    pid_t pid =
        startChild({"/usr/bin/gio", "launch", a.entry.string()},
                   {"PATH=/usr/bin:/bin", "HOME=" + dir.path().string()}, (dir.path() / "gio.log").string());
    ASSERT_GT(pid, 0);
    // Waits for a non-empty marker, because the file can exist before echo has written into it.
    bool ran = waitUntil([&] { return fs::exists(marker) && !readFile(marker).empty(); }, 20.0);
    // The gio process is stopped before the assertions, so a failing test leaves no child running.
    stopChild(pid);
    ASSERT_TRUE(ran) << readFile(dir.path() / "gio.log");
    EXPECT_EQ(readFile(marker), "0\n") << "started with no arguments";
}

// For each folder, runs the autostart generator against a config home holding only this entry and
// expects one service unit. Once the program file is deleted, the generator must produce none and
// its debug log must mention TryExec.
TEST(XdgAutostartTest, TheSessionSkipsTheEntryOnceTheProgramIsGone) {
    // systemd's generator turns autostart entries into the session's services, as GNOME and KDE
    // sessions start them; it honours TryExec as every session does. (Its Exec parser takes no
    // backslash or "%" in a path, so those are checked against the format only.)
    const fs::path generator = "/usr/lib/systemd/user-generators/systemd-xdg-autostart-generator";
    if (!fs::exists(generator)) GTEST_SKIP() << "systemd's autostart generator is not installed";
    TempDir dir;
    for (const char* folder : {"plain", "it's a \"tricky\" $path \u00fc\tx"}) {
        fs::path program = dir.path() / folder / "sorrelwick";
        fs::create_directories(program.parent_path());
        writeFile(program, "#!/bin/sh\n", true);
        Autostart a(program);
        ASSERT_EQ(a.service.registerApp(), std::nullopt);

        // Every call starts from empty unit folders and no log, so the second run's result cannot
        // carry over from the first.
        auto generate = [&] {
            fs::path units = dir.path() / "units";
            fs::remove_all(units);
            fs::remove(dir.path() / "generator.log");
            for (const char* sub : {"normal", "early", "late"})
                fs::create_directories(units / sub);
            // The generator takes three output folders. XDG_CONFIG_DIRS names a folder that does
            // not exist, so no system autostart entries are read.
            pid_t pid = startChild({generator.string(), (units / "normal").string(),
                                    (units / "early").string(), (units / "late").string()},
                                   {"SYSTEMD_LOG_LEVEL=debug", "XDG_CONFIG_HOME=" + a.config.path().string(),
                                    "XDG_CONFIG_DIRS=" + (dir.path() / "none").string()},
                                   (dir.path() / "generator.log").string());
            int status = -1;
            // waitpid with WNOHANG returns the pid only once the child has exited, and it reaps
            // the child at the same time. If the child never ends, status stays -1 and the exit
            // check fails.
            bool ended = waitUntil([&] { return ::waitpid(pid, &status, WNOHANG) == pid; }, 20.0);
            if (!ended) stopChild(pid);
            EXPECT_TRUE(ended && WIFEXITED(status) && WEXITSTATUS(status) == 0)
                << readFile(dir.path() / "generator.log");
            std::vector<std::string> names;
            // The unit itself, not the link that adds it to the autostart target.
            for (const auto& e : fs::recursive_directory_iterator(units))
                if (e.is_regular_file() && !e.is_symlink() && e.path().extension() == ".service")
                    names.push_back(e.path().filename().string());
            return names;
        };
        EXPECT_EQ(generate(), std::vector<std::string>{"app-sorrelwick@autostart.service"})
            << folder << ": " << readFile(dir.path() / "generator.log");
        fs::remove(program);
        EXPECT_EQ(generate(), std::vector<std::string>{}) << folder;
        EXPECT_NE(readFile(dir.path() / "generator.log").find("TryExec"), std::string::npos) << folder;
    }
}

// A byte that is not valid UTF-8 and a control character with no escape cannot be stored in a
// string value. Registration must fail with that message and write no file.
TEST(XdgAutostartTest, APathThatAnEntryCannotHoldIsRefused) {
    for (const std::string& path :
         {std::string("/tmp/bad\xff/sorrelwick"), std::string("/tmp/bell\a/sorrelwick")}) {
        Autostart a(path);
        auto failure = a.service.registerApp();
        ASSERT_TRUE(failure);
        EXPECT_NE(failure->find("cannot be written into a desktop entry"), std::string::npos) << *failure;
        EXPECT_FALSE(fs::exists(a.entry));
    }
}

// Each case breaks the file system so that one change through LoginItem fails. The failure must
// reach the log as exactly one line with a fixed prefix and a reason, and the item must then
// report itself as not enabled.
TEST(XdgAutostartTest, AFailedChangeLogsOneLineThroughTheLoginItem) {
    struct Case {
        const char* name;
        std::function<void(Autostart&)> spoil;
        bool on;
        const char* reasonHas;
    };
    // Made so that even root cannot write: permissions would not stop a test run as root.
    const Case cases[] = {
        {"the autostart folder is a file", [](Autostart& a) { a.config.write("autostart", "not a folder"); },
         true, "autostart"},
        {"the config folder is a file",
         [](Autostart& a) {
             // A plain file stands where the config folder should be, so creating autostart under
             // it fails. entry and service are rebuilt to point inside it.
             fs::path config = a.config.write("config", "");
             a.entry = config / "autostart" / "sorrelwick.desktop";
             a.service = XdgAutostartLoginItemService(a.entry, a.program);
         },
         true, "cannot create"},
        {"the entry is a folder with something in it",
         [](Autostart& a) { a.config.write("autostart/sorrelwick.desktop/keep", ""); }, false,
         "cannot remove"},
        {"the entry to replace is a folder with something in it",
         [](Autostart& a) { a.config.write("autostart/sorrelwick.desktop/keep", ""); }, true,
         "cannot replace"},
    };
    for (const auto& c : cases) {
        Autostart a;
        c.spoil(a);
        std::vector<std::string> log;
        // The sink collects every log line written while it exists.
        Log::ScopedSink sink([&](Log::Level, std::string_view line) { log.emplace_back(line); });
        LoginItem item(a.service);
        item.set(c.on);
        ASSERT_EQ(log.size(), 1u) << c.name;
        const std::string prefix = "Sorrelwick: open at login change failed: ";
        // rfind from position 0 checks that the line starts with the prefix.
        EXPECT_EQ(log[0].rfind(prefix, 0), 0u) << log[0];
        EXPECT_NE(log[0].find(c.reasonHas), std::string::npos) << c.name << ": " << log[0];
        EXPECT_EQ(log[0].find('\n'), std::string::npos);
        EXPECT_FALSE(item.isEnabled()) << c.name;
    }
}

// A folder with only read and search permission blocks creating the entry, except for root, which
// is why root skips the test. Permissions are restored before the assertions so the temporary
// folder can be removed even if one fails.
TEST(XdgAutostartTest, PermissionsStopAnOrdinaryUser) {
    if (::geteuid() == 0) GTEST_SKIP() << "root writes through folder permissions";
    Autostart a;
    fs::create_directories(a.entry.parent_path());
    fs::permissions(a.entry.parent_path(), fs::perms::owner_read | fs::perms::owner_exec);
    std::vector<std::string> log;
    Log::ScopedSink sink([&](Log::Level, std::string_view line) { log.emplace_back(line); });
    LoginItem item(a.service);
    item.set(true);
    fs::permissions(a.entry.parent_path(), fs::perms::owner_all);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find("Permission denied"), std::string::npos) << log[0];
}

TEST(XdgAutostartTest, TheFolderFollowsTheBaseDirectoryRules) {
    // configHome takes an XDG_CONFIG_HOME value and HOME. An absolute value is used as given,
    // while a relative, empty or null value falls back to HOME/.config, and with neither set there
    // is no folder.
    EXPECT_EQ(XdgAutostartLoginItemService::configHome("/x/config", "/home/u"), fs::path("/x/config"));
    EXPECT_EQ(XdgAutostartLoginItemService::configHome("relative/config", "/home/u"),
              fs::path("/home/u/.config"));
    EXPECT_EQ(XdgAutostartLoginItemService::configHome("", "/home/u"), fs::path("/home/u/.config"));
    EXPECT_EQ(XdgAutostartLoginItemService::configHome(nullptr, "/home/u"), fs::path("/home/u/.config"));
    EXPECT_EQ(XdgAutostartLoginItemService::configHome(nullptr, nullptr), std::nullopt);

    TempDir config;
    // forThisProgram is expected to place the entry under XDG_CONFIG_HOME and to write the running
    // test binary's path, read from /proc/self/exe, as Exec.
    ScopedEnv env("XDG_CONFIG_HOME", config.path().string());
    auto service = XdgAutostartLoginItemService::forThisProgram();
    EXPECT_EQ(service.entry(), config.path() / "autostart" / "sorrelwick.desktop");
    EXPECT_EQ(service.registerApp(), std::nullopt);
    auto exec = DesktopEntry::value(readFile(service.entry()), "Exec");
    ASSERT_TRUE(exec);
    EXPECT_EQ(DesktopEntry::execArguments(*exec),
              std::vector<std::string>{fs::read_symlink("/proc/self/exe").string()});
    EXPECT_EQ(service.status(), Status::enabled);
}

// Blanks separate arguments and quotes group them, field codes such as %f are dropped, %% becomes
// %, and an unclosed quote gives nullopt. The C++ literals double every backslash:
// "\"/a\\\\\\\\b\"" is the entry text "/a\\\\b" in quotes. Unescaping the string value leaves \\,
// and the quoting rule then leaves /a\b.
TEST(DesktopEntryTest, ExecArgumentsFollowTheQuotingRules) {
    struct Case {
        std::string value;
        std::optional<std::vector<std::string>> args;
    };
    const Case cases[] = {
        {"/usr/bin/app", std::vector<std::string>{"/usr/bin/app"}},
        {"  /usr/bin/app   -x  ", std::vector<std::string>{"/usr/bin/app", "-x"}},
        {"\"/a b/app\" %f", std::vector<std::string>{"/a b/app"}},
        {"\"/a\\\\\\\\b\"", std::vector<std::string>{"/a\\b"}},
        {"\"/a\\\\\"b\\\\$c\\\\`d\"", std::vector<std::string>{"/a\"b$c`d"}},
        {"/a\\sb", std::vector<std::string>{"/a", "b"}},
        {"\"/a\\sb\"", std::vector<std::string>{"/a b"}},
        {"app 100%%", std::vector<std::string>{"app", "100%"}},
        {"'/single quoted/app'", std::vector<std::string>{"/single quoted/app"}},
        {"\"/never closed", std::nullopt},
        {"", std::vector<std::string>{}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DesktopEntry::execArguments(c.value), c.args) << c.value;
}

// stringValue escapes backslash, tab, newline, carriage return, and a blank at either end (as \s).
// Inner blanks, quotes, $ and % pass through unchanged. Invalid UTF-8 or a control character with
// no escape gives nullopt.
TEST(DesktopEntryTest, StringValuesEscapeWhatAReaderWouldChange) {
    struct Case {
        std::string text;
        std::optional<std::string> value;
    };
    const Case cases[] = {
        {"/usr/bin/app", "/usr/bin/app"},
        {"/a b/it's \"q\" $x %f", "/a b/it's \"q\" $x %f"},
        {"/a\\b", "/a\\\\b"},
        {"/tab\there/new\nline\r", "/tab\\there/new\\nline\\r"},
        {" /lead and trail ", "\\s/lead and trail\\s"},
        {" ", "\\s"},
        {"", ""},
        {"/\u00fcn\u00efc\u00f6d\u00e9", "/\u00fcn\u00efc\u00f6d\u00e9"},
        {"/bad\xff", std::nullopt},
        {"/bell\a", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DesktopEntry::stringValue(c.text), c.value) << c.text;
}
