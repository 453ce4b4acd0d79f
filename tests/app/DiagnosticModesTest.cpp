// SPDX-License-Identifier: GPL-3.0-or-later
// The diagnostic command-line modes of the real program, as a script would run them: the
// snapshots offscreen, the probe without a desktop, and the glow script on a private X server
// and offscreen.

#include "ChildProcess.h"
#include "PulseServer.h"
#include "TempDir.h"
#include "XServerFixture.h"

#include <chrono>
#include <fcntl.h>
#include <map>
#include <poll.h>
#include <regex>
#include <set>
#include <sys/wait.h>
#include <unistd.h>

using namespace sorrelwick::testing;

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

// One line of the program's standard output, stamped with the seconds between the program's start
// and the moment its newline was read, so the order and timing of markers can be checked.
struct Line {
    double at; // seconds after the start
    std::string text;
};

/// One run of the program: its standard output line by line with arrival times, its standard
/// error, and how it ended.
struct ProgramRun {
    // Holds complete lines only: a last fragment that never got its newline is dropped.
    std::vector<Line> out;
    // The whole errors file, read after the program has ended or been stopped.
    std::string errors;
    // The raw waitpid status; it stays -1 when the child could not be started.
    int status = -1;
    // True only when waitpid reaped the child within the time allowed; a child that had to be
    // stopped leaves it false.
    bool finished = false;

    // The texts alone, in arrival order, for checks that go by line index.
    std::vector<std::string> texts() const {
        std::vector<std::string> t;
        for (const Line& l : out)
            t.push_back(l.text);
        return t;
    }
    // Needs finished first, because status means nothing for a child that was never reaped; a
    // death by signal fails WIFEXITED.
    bool exitedWithZero() const { return finished && WIFEXITED(status) && WEXITSTATUS(status) == 0; }
    // Everything the run printed, for failure messages.
    std::string describe() const {
        std::string d = "output:\n";
        for (const Line& l : out)
            d += "  " + l.text + "\n";
        return d + "errors:\n" + errors;
    }
};

/// Runs `argv` with exactly `env`, reading its standard output as it comes; `onLine` sees each
/// line. Killed after `limit` seconds.
ProgramRun runProgram(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                      const fs::path& errorsFile, double limit,
                      const std::function<void(const std::string&)>& onLine = {}) {
    // Both ends are close-on-exec; the write end reaches the child only through
    // startChildWithOutput.
    int fds[2];
    // A failed pipe gives an empty run: not finished, status -1.
    if (::pipe2(fds, O_CLOEXEC) != 0) return {};
    // Taken before the spawn, so line times include the program's start-up.
    const auto start = Clock::now();
    const pid_t pid = startChildWithOutput(argv, env, fds[1], errorsFile.string());
    ::close(fds[1]);
    ProgramRun run;
    if (pid < 0) {
        ::close(fds[0]);
        return run;
    }
    // Seconds since start, used both for line times and for the limit.
    auto seconds = [&] { return std::chrono::duration<double>(Clock::now() - start).count(); };
    // Holds the bytes after the last newline until the rest arrives: reading "A-SLI" and then
    // "DING\nB" gives one line "A-SLIDING" and leaves "B" waiting.
    std::string pending;
    bool open = true;
    // Ends at end of file or at the limit; the 100 ms poll timeout means the limit is checked that
    // often even while the child is silent.
    while (open && seconds() < limit) {
        pollfd p{fds[0], POLLIN, 0};
        // A timeout, and also a poll error, only loops back to the limit check.
        if (::poll(&p, 1, 100) <= 0) continue;
        char buf[4096];
        const ssize_t n = ::read(fds[0], buf, sizeof buf);
        // Zero means every writer has closed, as when the child exits; a read error ends the loop
        // in the same way.
        if (n <= 0) {
            open = false;
            break;
        }
        pending.append(buf, static_cast<std::size_t>(n));
        for (std::size_t end; (end = pending.find('\n')) != std::string::npos;) {
            // The time is when the chunk was read, not when it was written, so lines from one
            // chunk share nearly the same time.
            run.out.push_back({seconds(), pending.substr(0, end)});
            pending.erase(0, end + 1);
            // Called after the line is stored and while the child may still run, so a callback can
            // look at the live program.
            if (onLine) onLine(run.out.back().text);
        }
    }
    ::close(fds[0]);
    // Reaps with a non-blocking waitpid polled by waitUntil, and allows at least one second even
    // when the limit is spent: limit 60 with 10 s gone allows 50, with 59.5 s gone allows 1.
    run.finished = waitUntil([&] { return ::waitpid(pid, &run.status, WNOHANG) == pid; },
                             std::max(1.0, limit - seconds()));
    // A child that did not end in time is stopped; status keeps whatever waitpid last left in it.
    if (!run.finished) stopChild(pid);
    // Read only after the child is gone, so the file is complete.
    run.errors = readFile(errorsFile);
    return run;
}

/// Width and height from a PNG file's header; none when it is not a PNG.
std::optional<std::pair<int, int>> pngSize(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    // The first 24 bytes of a PNG: 8 of signature, 4 of chunk length, 4 of chunk type, then the
    // 4-byte width and the 4-byte height.
    unsigned char h[24] = {};
    // Files shorter than 24 bytes, and folders, give none.
    if (!in.read(reinterpret_cast<char*>(h), sizeof h)) return std::nullopt;
    const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // The PNG standard puts IHDR first, at byte 12; anything else gives none.
    if (!std::equal(signature, signature + 8, h) || std::string(reinterpret_cast<char*>(h + 12), 4) != "IHDR")
        return std::nullopt;
    // Big-endian 32-bit read: the bytes 00 00 03 0C give 780.
    auto be32 = [&](int at) { return (h[at] << 24) | (h[at + 1] << 16) | (h[at + 2] << 8) | h[at + 3]; };
    return std::make_pair(be32(16), be32(20));
}

// The exact names snapshot mode must write; the tests compare sets, so a missing file or an extra
// one both fail.
const std::set<std::string> fourteen{"settings.png",         "onboarding.png",    "settings-corner.png",
                                     "settings-bottom.png",  "settings-feel.png", "settings-fingers.png",
                                     "settings-general.png", "settings-eyes.png", "editor-custom.png",
                                     "menu-gestures.png",    "menu.png",          "hud-level.png",
                                     "hud-media.png",        "hud-keyboard.png"};

/// A home of the program's own: settings, runtime folder and temporary files stay in it.
class PrivateHome {
public:
    // owner_all alone is mode 0700, the mode the XDG base directory specification asks of
    // XDG_RUNTIME_DIR.
    PrivateHome() {
        fs::create_directories(run());
        fs::permissions(run(), fs::perms::owner_all);
    }
    fs::path run() const { return dir.path() / "run"; }
    // A complete environment rather than additions to the test's own, so nothing such as DISPLAY
    // reaches the program unless it is passed in `more`, which goes last.
    std::vector<std::string> env(std::vector<std::string> more = {}) const {
        std::vector<std::string> e{"HOME=" + (dir.path() / "home").string(),
                                   "XDG_CONFIG_HOME=" + (dir.path() / "config").string(),
                                   "XDG_RUNTIME_DIR=" + run().string(), "PATH=/usr/bin:/bin"};
        e.insert(e.end(), more.begin(), more.end());
        return e;
    }
    // One errors file per name, so runs with different names never share one.
    fs::path errors(const std::string& name) const { return dir.path() / (name + ".err"); }

    TempDir dir;
};

// Each test gets its own PrivateHome; unscaled() makes the reference pictures at most once per
// test.
class SnapshotMode : public ::testing::Test {
protected:
    /// Runs the snapshot mode offscreen into `folder`; SNAPSHOT_SCALE as given (none: unset).
    ProgramRun snapshot(const fs::path& folder, std::optional<std::string> scale = std::nullopt) {
        std::vector<std::string> more{"QT_QPA_PLATFORM=offscreen"};
        // With no scale given, the variable is left out entirely rather than set empty.
        if (scale) more.push_back("SNAPSHOT_SCALE=" + *scale);
        // The errors file is named after the folder's last component, so the reference run into
        // "plain" keeps its own file.
        return runProgram({SORRELWICK_APP, "--snapshot", folder.string()}, home.env(more),
                          home.errors(folder.filename().string()), 120);
    }

    // Maps every entry in the folder to its PNG size; folders and files that are not PNGs come out
    // as (-1, -1) yet still count, which the unsaveable-picture test relies on.
    std::map<std::string, std::pair<int, int>> pictures(const fs::path& folder) {
        std::map<std::string, std::pair<int, int>> found;
        for (const auto& entry : fs::directory_iterator(folder)) {
            auto size = pngSize(entry.path());
            found[entry.path().filename().string()] = size.value_or(std::make_pair(-1, -1));
        }
        return found;
    }

    /// The pictures at the screen's own scale, made once per test.
    const std::map<std::string, std::pair<int, int>>& unscaled() {
        // Empty stands for "not made yet", so a reference run that wrote nothing is simply made
        // again on the next call.
        if (unscaled_.empty()) {
            const fs::path plain = home.dir.path() / "plain";
            fs::create_directories(plain);
            const ProgramRun run = snapshot(plain);
            // EXPECT rather than ASSERT, because gtest's fatal assertions cannot be used in a
            // function that returns a value.
            EXPECT_TRUE(run.exitedWithZero()) << run.describe();
            unscaled_ = pictures(plain);
        }
        return unscaled_;
    }

    PrivateHome home;

private:
    // Cache for unscaled(); empty until the first call.
    std::map<std::string, std::pair<int, int>> unscaled_;
};

} // namespace

TEST_F(SnapshotMode, WritesExactlyTheFourteenPicturesAndSaysWhere) {
    const fs::path folder = home.dir.path() / "pictures";
    fs::create_directories(folder);
    const ProgramRun run = snapshot(folder);
    ASSERT_TRUE(run.exitedWithZero()) << run.describe();
    // Must hold before back() is called on the output.
    ASSERT_FALSE(run.out.empty());
    EXPECT_EQ(run.out.back().text, "Snapshots written to " + folder.string());

    const auto found = pictures(folder);
    std::set<std::string> names;
    for (const auto& [name, size] : found) {
        names.insert(name);
        // A size of -1 here means the file is not a PNG.
        EXPECT_GT(size.first, 0) << name << " is a PNG with pixels";
        EXPECT_GT(size.second, 0) << name;
    }
    // Set equality: exactly the fourteen names and nothing else.
    EXPECT_EQ(names, fourteen);
    // Offscreen the screen's scale is 1: the fixed sizes come out as they are in points.
    const std::map<std::string, std::pair<int, int>> fixed{{"settings-corner.png", {780, 640}},
                                                           {"settings-eyes.png", {780, 640}},
                                                           {"hud-level.png", {64, 240}},
                                                           {"hud-media.png", {240, 64}},
                                                           {"hud-keyboard.png", {260, 56}}};
    // at() throws for a missing name, which gtest reports as an uncaught exception.
    for (const auto& [name, size] : fixed)
        EXPECT_EQ(found.at(name), size) << name;
    // Only the width is fixed for the editor picture.
    EXPECT_EQ(found.at("editor-custom.png").first, 300) << "the editors' frame is 300 points wide";
}

TEST_F(SnapshotMode, ScaleTwoDoublesEveryPicture) {
    const fs::path folder = home.dir.path() / "double";
    fs::create_directories(folder);
    const ProgramRun run = snapshot(folder, "2");
    ASSERT_TRUE(run.exitedWithZero()) << run.describe();
    const auto found = pictures(folder);
    // The reference run happens here, inside this test, into its own "plain" folder.
    const auto& plain = unscaled();
    // Both counts are asserted before the loop, so a missing picture fails here rather than as an
    // exception thrown by at().
    ASSERT_EQ(found.size(), 14u);
    ASSERT_EQ(plain.size(), 14u);
    for (const auto& [name, size] : plain)
        EXPECT_EQ(found.at(name), std::make_pair(2 * size.first, 2 * size.second)) << name;
    // Twice the 780 by 640 of the settings pages.
    for (const char* name : {"settings-corner.png", "settings-bottom.png", "settings-feel.png",
                             "settings-fingers.png", "settings-general.png", "settings-eyes.png"})
        EXPECT_EQ(found.at(name), std::make_pair(1560, 1280)) << name;
}

// Reuses the snapshot helpers, with the ignored scale as parameter.
class SnapshotModeIgnoredScale : public SnapshotMode, public ::testing::WithParamInterface<std::string> {};

TEST_P(SnapshotModeIgnoredScale, UsesTheScreensOwnScale) {
    const fs::path folder = home.dir.path() / "ignored";
    fs::create_directories(folder);
    const ProgramRun run = snapshot(folder, GetParam());
    ASSERT_TRUE(run.exitedWithZero()) << run.describe();
    // Whole-map equality: the same names with the same sizes as the run without SNAPSHOT_SCALE.
    EXPECT_EQ(pictures(folder), unscaled());
}

INSTANTIATE_TEST_SUITE_P(NotAScale, SnapshotModeIgnoredScale, ::testing::Values("0", "-1", "abc"),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             // gtest test names may hold only letters, digits and underscores, so
                             // "-1" is renamed while "0" and "abc" pass as they are.
                             return info.param == "-1" ? std::string("minus1") : info.param;
                         });

TEST_F(SnapshotMode, AMissingFolderIsMadeAndFilled) {
    // Two levels, neither of which exists yet.
    const fs::path folder = home.dir.path() / "absent" / "pictures";
    const ProgramRun run = snapshot(folder);
    ASSERT_TRUE(run.exitedWithZero()) << run.describe();
    ASSERT_FALSE(run.out.empty());
    EXPECT_EQ(run.out.back().text, "Snapshots written to " + folder.string());
    EXPECT_EQ(pictures(folder).size(), 14u);
}

TEST_F(SnapshotMode, AFolderThatCannotTakeThePicturesIsSaidWithItsPathAndEndsWithStatusOne) {
    // What cannot be made or written into, even by root: beneath a file, a file itself, a name
    // too long for the system, and a folder of someone else's (the program runs as nobody when
    // the test runs as root, since root writes anywhere).
    const fs::path file = home.dir.path() / "a-file";
    // The content is checked again at the end, to show the file was left alone.
    writeFile(file, "mine");
    const fs::path closed = home.dir.path() / "closed";
    fs::create_directories(closed);
    // Mode 0755: only the owner may write.
    fs::permissions(closed, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                fs::perms::others_read | fs::perms::others_exec);
    std::vector<std::string> asSomeoneElse;
    // As root, permission bits do not stop writing, so the folder cases run as uid and gid 65534
    // instead.
    if (::geteuid() == 0) {
        const auto setpriv = sorrelwick::Spawn::findExecutable("setpriv");
        ASSERT_TRUE(setpriv) << "util-linux's setpriv runs the program as nobody";
        // Nobody reaches the program's home through the test's private folder.
        fs::permissions(home.dir.path(), fs::perms::owner_all | fs::perms::others_exec);
        // The program's own folders are handed to uid 65534, so its settings and runtime folder
        // stay usable for it.
        for (const fs::path& own : {home.run(), home.dir.path() / "config", home.dir.path() / "home"}) {
            fs::create_directories(own);
            ASSERT_EQ(::chown(own.c_str(), 65534, 65534), 0);
        }
        // The command prefix that runs the program under the other ids with no supplementary
        // groups.
        asSomeoneElse = {*setpriv, "--reuid=65534", "--regid=65534", "--clear-groups"};
    } else {
        // Not root: removing the owner's write bit gives mode 0555, which the test's own user
        // cannot write into.
        fs::permissions(closed, fs::perms::owner_write, fs::perm_options::remove);
    }
    struct Case {
        const char* name;
        fs::path folder;
        std::vector<std::string> prefix;
    };
    // The first three fail for any user, so they need no prefix; 5000 characters is beyond the
    // 255-byte name limit of Linux file systems.
    const Case cases[] = {
        {"beneath a file", file / "pictures", {}},
        {"a file", file, {}},
        {"a name too long", home.dir.path() / std::string(5000, 'n'), {}},
        {"a folder it may not write into", closed, asSomeoneElse},
        {"a folder beneath one it may not write into", closed / "new", asSomeoneElse},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> argv = c.prefix;
        argv.insert(argv.end(), {SORRELWICK_APP, "--snapshot", c.folder.string()});
        // Every case uses the same errors file, removed at the end of each pass, so each case
        // reads only its own messages.
        const ProgramRun run =
            runProgram(argv, home.env({"QT_QPA_PLATFORM=offscreen"}), home.errors("refused"), 120);
        ASSERT_TRUE(run.finished) << run.describe();
        EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 1) << run.describe();
        // Only the part up to the colon is checked; what follows it is left open.
        EXPECT_NE(run.errors.find("cannot write the snapshots into " + c.folder.string() + ": "),
                  std::string::npos)
            << run.describe();
        // The success line must not appear in any of the output.
        for (const Line& l : run.out)
            EXPECT_EQ(l.text.find("Snapshots written"), std::string::npos) << l.text;
        fs::remove(home.errors("refused"));
    }
    EXPECT_EQ(readFile(file), "mine");
    EXPECT_TRUE(fs::is_empty(closed));
    // Recursive, so no picture may have landed anywhere below the home, even partly.
    for (const auto& entry : fs::recursive_directory_iterator(home.dir.path()))
        EXPECT_NE(entry.path().extension(), ".png") << entry.path();
}

TEST_F(SnapshotMode, APictureThatCannotBeSavedIsSaidAndEndsWithStatusOne) {
    const fs::path folder = home.dir.path() / "pictures";
    // A folder where one picture's file would go.
    fs::create_directories(folder / "hud-media.png" / "kept");
    const ProgramRun run = snapshot(folder);
    ASSERT_TRUE(run.finished) << run.describe();
    EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 1) << run.describe();
    EXPECT_NE(run.errors.find("cannot write the snapshot " + (folder / "hud-media.png").string() + ": "),
              std::string::npos)
        << run.describe();
    for (const Line& l : run.out)
        EXPECT_EQ(l.text.find("Snapshots written"), std::string::npos) << l.text;
    auto found = pictures(folder);
    // The other thirteen pictures plus the folder, which pictures() counts as (-1, -1).
    EXPECT_EQ(found.size(), 14u);
    // operator[] is usable here because found is not const.
    EXPECT_EQ(found["hud-media.png"], std::make_pair(-1, -1)) << "still the folder";
    EXPECT_TRUE(fs::exists(folder / "hud-media.png" / "kept"));
    for (const auto& entry : fs::directory_iterator(folder))
        EXPECT_FALSE(entry.path().filename().string().starts_with(".")) << "no temporary file left";
}

namespace {

// Two spaces between fields, and exactly two decimals, as in "Volume: 0.25  muted=false".
const std::regex volumeForm("Volume: (n/a|[0-9]+\\.[0-9]{2})  muted=(true|false)");
const std::regex displayForm("Built-in display: (none|[0-9]+)  brightness=(n/a|[0-9]+\\.[0-9]{2})");
const std::regex accessibilityForm("Accessibility: (true|false)");
const std::regex
    microphoneForm("Microphone: muted=(true|false|n/a)  can mute=(true|false)  restored=(true|false)");
const std::regex
    framesForm("Frames received in 1\\.5s: ([0-9]+) \\(0 is normal if nobody touched the pad\\)");
const std::regex
    palmsForm("Palm contacts left out in 1\\.5s: ([0-9]+) \\(palms, resting thumbs, touches while typing\\)");

// Probe runs are given 60 seconds; name picks the errors file.
ProgramRun probe(const PrivateHome& home, std::vector<std::string> more, const std::string& name) {
    return runProgram({SORRELWICK_APP, "--probe"}, home.env(std::move(more)), home.errors(name), 60);
}

void expectForm(const ProgramRun& run) {
    const auto lines = run.texts();
    ASSERT_EQ(lines.size(), 8u) << run.describe();
    EXPECT_EQ(lines[0], "MultitouchSupport loaded: true");
    EXPECT_TRUE(std::regex_match(lines[2], volumeForm)) << lines[2];
    EXPECT_TRUE(std::regex_match(lines[3], displayForm)) << lines[3];
    EXPECT_TRUE(std::regex_match(lines[4], accessibilityForm)) << lines[4];
    EXPECT_TRUE(std::regex_match(lines[5], microphoneForm)) << lines[5];
    EXPECT_TRUE(std::regex_match(lines[6], framesForm)) << lines[6];
    EXPECT_TRUE(std::regex_match(lines[7], palmsForm)) << lines[7];
}

} // namespace

TEST(ProbeMode, WithoutTouchpadOrSoundServerReportsThemMissing) {
    PrivateHome home;
    // A socket path in the empty runtime folder that nothing listens on, so no sound server can be
    // reached.
    const ProgramRun run = probe(home, {"PULSE_SERVER=unix:" + (home.run() / "no-server").string()}, "bare");
    ASSERT_TRUE(run.exitedWithZero()) << run.describe();
    expectForm(run);
    const auto lines = run.texts();
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[1], "Trackpad: not found \u2014 devices=0 builtIn=false id=0");
    EXPECT_EQ(lines[2], "Volume: n/a  muted=false");
    EXPECT_EQ(lines[5], "Microphone: muted=n/a  can mute=false  restored=true");
    EXPECT_EQ(lines[6], "Frames received in 1.5s: 0 (0 is normal if nobody touched the pad)");
}

// Skipped when pulseaudio cannot be run.
TEST(ProbeMode, ReadsTheSoundServerAndPutsTheMicrophoneBack) {
    if (!PulseServer::installed()) GTEST_SKIP() << "pulseaudio is needed (scripts/deps.sh installs it)";
    TempDir soundDir;
    PulseServer sound(soundDir);
    ASSERT_TRUE(sound.start()) << sound.problem();
    // Both channels at 0.25, which the probe must report as the volume 0.25.
    ASSERT_TRUE(sound.setSinkChannels("testsink", {0.25, 0.25}));
    // The microphone's mute state before the probe, for comparison afterwards.
    const auto before = sound.source("testsrc");
    ASSERT_TRUE(before);

    PrivateHome home;
    const ProgramRun run = probe(
        home, {"PULSE_SERVER=" + sound.address(), "PULSE_COOKIE=" + (soundDir.path() / "cookie").string()},
        "sound");
    ASSERT_TRUE(run.exitedWithZero()) << run.describe();
    expectForm(run);
    const auto lines = run.texts();
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[2], "Volume: 0.25  muted=false");
    // The probe reports the state as it was before it touched the microphone.
    EXPECT_EQ(lines[5], std::string("Microphone: muted=") + (before->muted ? "true" : "false") +
                            "  can mute=true  restored=true");
    const auto after = sound.source("testsrc");
    ASSERT_TRUE(after);
    // After the probe, the server's source is back in its earlier mute state.
    EXPECT_EQ(after->muted, before->muted);
}

TEST(ProbeMode, TheReplayedTouchpadIsFoundAndItsFramesAndPalmsCounted) {
    struct Case {
        const char* recording;
        bool palms;
    };
    // Only the second recording is expected to count any palm contacts.
    for (const Case c : {Case{"right-edge-slide.txt", false}, Case{"pressure-palm-side.txt", true}}) {
        SCOPED_TRACE(c.recording);
        PrivateHome home;
        const ProgramRun run = probe(home,
                                     {"PULSE_SERVER=unix:" + (home.run() / "no-server").string(),
                                      std::string("SORRELWICK_REPLAY=" MT_TEST_DATA "/") + c.recording,
                                      "SORRELWICK_REPLAY_PACE=fast"},
                                     "replay");
        ASSERT_TRUE(run.exitedWithZero()) << run.describe();
        expectForm(run);
        const auto lines = run.texts();
        ASSERT_EQ(lines.size(), 8u);
        // Exactly one device, with a positive id.
        EXPECT_TRUE(std::regex_match(
            lines[1], std::regex("Trackpad: found \u2014 devices=1 builtIn=(true|false) id=[1-9][0-9]*")))
            << lines[1];
        std::smatch frames, palms;
        ASSERT_TRUE(std::regex_match(lines[6], frames, framesForm));
        EXPECT_GT(std::stol(frames[1]), 0);
        ASSERT_TRUE(std::regex_match(lines[7], palms, palmsForm));
        // Whether any palms were counted must match the case: none for the edge slide, some for
        // the palm recording.
        EXPECT_EQ(std::stol(palms[1]) > 0, c.palms) << lines[7];
    }
}

namespace {

/// The glow script's markers, checked for order, numbers and times.
void expectGlowScript(const ProgramRun& run, const std::function<bool(unsigned long)>& isWindow) {
    // Fatal failures here only return from this helper, so each test calls it last.
    ASSERT_TRUE(run.exitedWithZero()) << run.describe();
    // The three markers that carry a window number after a space.
    const std::regex numbered("(GLOW-WINDOW|C-CORNER|D-TOP) ([0-9]+)");
    std::vector<std::string> markers;
    std::set<std::string> numbers;
    std::map<std::string, double> at;
    for (const Line& l : run.out) {
        std::smatch m;
        // Numbered markers are reduced to their name, so the order check ignores the numbers.
        if (std::regex_match(l.text, m, numbered)) {
            markers.push_back(m[1]);
            numbers.insert(m[2]);
        } else {
            markers.push_back(l.text);
        }
        // Keyed by marker name; a repeated marker would keep its latest time.
        at[markers.back()] = l.at;
    }
    // The exact sequence; any extra output line also fails it.
    ASSERT_EQ(markers, (std::vector<std::string>{"GLOW-WINDOW", "A-SLIDING", "B-IDLE", "C-CORNER", "D-TOP"}))
        << run.describe();
    // A set of one means all three numbered markers carried the same number.
    ASSERT_EQ(numbers.size(), 1u) << "the same window number three times\n" << run.describe();
    const unsigned long number = std::stoul(*numbers.begin());
    EXPECT_NE(number, 0u);
    EXPECT_TRUE(isWindow(number)) << number;

    // Times from the first marker, written as the script starts; the second follows at once.
    const double zero = at["GLOW-WINDOW"];
    // The second marker must follow within a second of the first.
    EXPECT_LT(at["A-SLIDING"] - zero, 1.0);
    for (const auto& [marker, due] :
         std::map<std::string, double>{{"B-IDLE", 7}, {"C-CORNER", 14}, {"D-TOP", 17}}) {
        // With 0.2 s early and 5 s late allowed, B-IDLE must come between 6.8 and 12 seconds after
        // GLOW-WINDOW.
        EXPECT_GE(at[marker] - zero, due - 0.2) << marker;
        EXPECT_LE(at[marker] - zero, due + 5) << marker;
    }
}

} // namespace

/// The diagnostic modes on a desktop whose panel has a tray, where a running copy of the program
/// already has its icon: the diagnostic runs put none there.
class DiagnosticsOnX : public XServerTest {
protected:
    /// A window of the program's class among the tint2 panel's windows.
    bool iconInTray() {
        VanishingWindows tolerate(display);
        // A window counts only when its class name is sorrelwick and some ancestor's class name
        // was tint2; inPanel carries that down the tree.
        std::function<bool(Window, bool)> walk = [&](Window w, bool inPanel) {
            XClassHint hint{};
            // Xlib allocates both class strings, and they are freed with XFree.
            if (XGetClassHint(display, w, &hint)) {
                const std::string name = hint.res_name ? hint.res_name : "";
                if (hint.res_name) XFree(hint.res_name);
                if (hint.res_class) XFree(hint.res_class);
                // Checked before inPanel is updated, so the name is judged by its ancestors alone.
                if (inPanel && name == "sorrelwick") return true;
                inPanel = inPanel || name == "tint2";
            }
            Window rootReturn, parent, *children = nullptr;
            unsigned n = 0;
            bool found = false;
            // Stops at the first find; the child list is freed either way.
            if (XQueryTree(display, w, &rootReturn, &parent, &children, &n)) {
                for (unsigned i = 0; i < n && !found; ++i)
                    found = walk(children[i], inPanel);
                if (children) XFree(children);
            }
            return found;
        };
        return walk(root, false);
    }
};

TEST_F(DiagnosticsOnX, TheGlowScriptMarksItsFourPhasesOnTheGlowWindowAndEndsWithoutATrayIcon) {
    // False when tint2 is missing, in which case the tray is not checked at all.
    const bool panel = startPanel();
    PrivateHome home;
    unsigned long shown = 0;
    bool exists = false, docked = false;
    const ProgramRun run =
        runProgram({SORRELWICK_APP, "--glow-test"}, home.env({"DISPLAY=" + displayName}), home.errors("glow"),
                   60, [&](const std::string& line) {
                       // Asked while the program still runs, seconds after an icon would have docked.
                       if (panel && (line.rfind("C-CORNER ", 0) == 0 || line.rfind("D-TOP ", 0) == 0))
                           docked = docked || iconInTray();
                       // Only C-CORNER lines carry the number tested here.
                       if (line.rfind("C-CORNER ", 0) != 0) return;
                       // Skips the 9 characters of "C-CORNER ", so "C-CORNER 123" gives 123.
                       shown = std::stoul(line.substr(9));
                       XWindowAttributes a;
                       // Xlib's default error handler exits the process, so a silent handler is
                       // set while an id that may be stale is looked up.
                       auto previous = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
                       exists = XGetWindowAttributes(display, static_cast<Window>(shown), &a) != 0;
                       // The sync delivers any pending error while the silent handler is still in
                       // place, before the old one returns.
                       XSync(display, False);
                       XSetErrorHandler(previous);
                   });
    // The number must be the one printed at C-CORNER, and that window must have existed when it
    // was printed.
    expectGlowScript(run, [&](unsigned long n) { return n == shown && exists; });
    EXPECT_FALSE(docked) << "the glow script put an icon in the tray";
    if (!panel) std::fprintf(stderr, "tint2 is missing: the tray was not looked at\n");
}

TEST_F(DiagnosticsOnX, TheTestBreakCoversTheScreenLeavesTheTrayAloneAndEndsAfterEightSeconds) {
    const bool panel = startPanel();
    PrivateHome home;
    const fs::path log = home.errors("break");
    const auto start = Clock::now();
    // Started directly, since this test reads no output.
    const pid_t pid =
        startChild({SORRELWICK_APP, "--eyebreak-test"}, home.env({"DISPLAY=" + displayName}), log.string());
    ASSERT_GT(pid, 0);
    bool covered = false, docked = false;
    int status = 0;
    const bool ended = waitUntil(
        [&] {
            // Covered once any client window of the child's pid has the fixture's full width and
            // height; once true, it stays true.
            covered = covered || findClientWindow(pid, [&](const ClientWindow& f, const std::string&) {
                          return f.width == width && f.height == height;
                      });
            docked = docked || (panel && iconInTray());
            // Each poll also checks the tray, until the child is reaped.
            return ::waitpid(pid, &status, WNOHANG) == pid;
        },
        60);
    // Includes start-up, so the run can only seem longer, never shorter.
    const double took = std::chrono::duration<double>(Clock::now() - start).count();
    if (!ended) stopChild(pid);
    ASSERT_TRUE(ended) << readFile(log);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << "\n" << readFile(log);
    EXPECT_TRUE(covered) << "no break window over the screen";
    EXPECT_FALSE(docked) << "the test break put an icon in the tray";
    // Allows 0.2 s below the eight seconds.
    EXPECT_GE(took, 7.8);
    if (!panel) std::fprintf(stderr, "tint2 is missing: the tray was not looked at\n");
}

TEST(GlowScriptOffscreen, MarksItsFourPhasesAndEnds) {
    PrivateHome home;
    const ProgramRun run = runProgram({SORRELWICK_APP, "--glow-test"},
                                      home.env({"QT_QPA_PLATFORM=offscreen"}), home.errors("glow"), 60);
    // Offscreen there are no windows to look up, so any number is accepted.
    expectGlowScript(run, [](unsigned long) { return true; });
}

TEST(CommandLine, AnUnknownArgumentIsRefusedWithStatusTwoAndStartsNothing) {
    struct Case {
        std::vector<std::string> args;
        std::string said;
    };
    const std::vector<Case> cases{
        {{"--bogus"}, "sorrelwick: unrecognized option '--bogus'"},
        {{"-v"}, "sorrelwick: unrecognized option '-v'"},
        {{"--version=1"}, "sorrelwick: unrecognized option '--version=1'"},
        {{"stray"}, "sorrelwick: extra operand 'stray'"},
        {{"--selftest", "--bogus"}, "sorrelwick: unrecognized option '--bogus'"},
        {{"--snapshot", "shots", "--verbose"}, "sorrelwick: unrecognized option '--verbose'"},
    };
    for (const Case& c : cases) {
        // The trace shows the first argument only.
        SCOPED_TRACE(c.args[0]);
        PrivateHome home;
        std::vector<std::string> argv{SORRELWICK_APP};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        const ProgramRun run =
            runProgram(argv, home.env({"QT_QPA_PLATFORM=offscreen"}), home.errors("refused"), 30);
        ASSERT_TRUE(run.finished) << run.describe();
        EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 2) << run.describe();
        // The whole of standard error, two lines exactly.
        EXPECT_EQ(run.errors, c.said + "\nTry 'sorrelwick --help'.\n");
        EXPECT_TRUE(run.out.empty()) << run.describe();
        // The runtime folder exists because PrivateHome makes it, but it must stay empty.
        EXPECT_TRUE(fs::is_empty(home.run())) << "no running-copy socket was made";
        // The config folder is never created here, so it must not exist at all.
        EXPECT_FALSE(fs::exists(home.dir.path() / "config")) << "no settings were read or written";
        EXPECT_FALSE(fs::exists(home.dir.path() / "shots"));
    }
}

TEST(CommandLine, TheToolkitsOwnOptionsStillWork) {
    // Qt takes these out of the arguments itself: the snapshots run as without them, on the
    // platform the line names rather than the X server the environment names (there is none).
    PrivateHome home;
    const fs::path folder = home.dir.path() / "pictures";
    const ProgramRun run =
        runProgram({SORRELWICK_APP, "-platform", "offscreen", "--snapshot", folder.string(), "-style",
                    "Fusion", "-reverse", "--qwindowtitle", "Pad"},
                   home.env({"QT_QPA_PLATFORM=xcb", "DISPLAY=:9876"}), home.errors("toolkit"), 120);
    ASSERT_TRUE(run.exitedWithZero()) << run.describe();
    ASSERT_FALSE(run.out.empty());
    EXPECT_EQ(run.out.back().text, "Snapshots written to " + folder.string());
}

TEST(HelpAndVersion, AnswerAndExitWithoutStartingAnything) {
    struct Case {
        std::vector<std::string> args;
        std::string first;
    };
    const std::vector<Case> cases{
        {{"--help"}, "Usage: sorrelwick [OPTION]"},
        {{"-h"}, "Usage: sorrelwick [OPTION]"},
        {{"--version"}, "sorrelwick " SORRELWICK_VERSION},
        {{"--eyebreak-test", "--help"}, "Usage: sorrelwick [OPTION]"},
    };
    for (const Case& c : cases) {
        PrivateHome home;
        std::vector<std::string> argv{SORRELWICK_APP};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        // A graphical session is there: only the flag keeps the program from starting in it.
        const ProgramRun run =
            runProgram(argv, home.env({"QT_QPA_PLATFORM=offscreen"}), home.errors("help"), 30);
        // The failure message names the case's first argument.
        ASSERT_TRUE(run.exitedWithZero()) << c.args[0] << "\n" << run.describe();
        const auto lines = run.texts();
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines[0], c.first);
        // Usage answers must list every mode; the version answer must be its single line.
        if (c.first.rfind("Usage", 0) == 0) {
            const std::string all = [&] {
                std::string a;
                for (const auto& l : lines)
                    a += l + "\n";
                return a;
            }();
            for (const char* flag :
                 {"--selftest", "--probe", "--eyebreak-test", "--glow-test", "--snapshot DIR", "--version"})
                EXPECT_NE(all.find(flag), std::string::npos) << flag;
        } else {
            EXPECT_EQ(lines.size(), 1u);
        }
        EXPECT_TRUE(run.errors.empty()) << run.errors;
        EXPECT_TRUE(fs::is_empty(home.run())) << "no running-copy socket was made";
        // Only the program's own settings folder is checked here, not the whole config folder as
        // in the unknown-argument test.
        EXPECT_FALSE(fs::exists(home.dir.path() / "config" / "Sorrelwick"))
            << "no settings were read or written";
    }
}
