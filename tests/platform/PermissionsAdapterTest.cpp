// SPDX-License-Identifier: GPL-3.0-or-later
#include "FileAccess.h"
#include "TempDir.h"
#include "actions/Permissions.h"
#include "platform/fake/FakeAccessibilityTrust.h"
#include "platform/fake/FakeHelpPageOpener.h"
#include "platform/linux/desktop/LinuxAccessibilityTrust.h"
#include "platform/linux/desktop/XdgHelpPageOpener.h"
#include "platform/linux/input/InputDeviceWatch.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include <sys/stat.h>

namespace sorrelwick {
namespace {

using testing::ObeyFileModes;
using testing::TempDir;

/// An input device as sysfs describes it: capability bitmaps as the kernel prints them.
struct InputDevice {
    // The input node's name and the three sysfs files read for it: the key and abs capability
    // bitmaps, and the properties.
    std::string event, key, abs, props;
};

// Bits of real devices: a touchpad (finger tool, taps, X/Y and multitouch positions), a touchscreen
// (same bits but direct), a pen tablet (pen tool) and a keyboard.
const InputDevice touchpad{"event5", "e520 10000 0 0 0 0", "660800011000003", "5"};
const InputDevice touchscreen{"event7", "e520 0 0 0 0 0", "660800011000003", "2"};
const InputDevice penTablet{"event8", "1c21 0 0 0 0 0", "1000003", "1"};
const InputDevice keyboard{"event2", "402000000 3803078f800d001 feffffdfffefffff fffffffffffffffe", "0", "0"};

// Writes the capability files under sys/class/input/<event>/device and an empty device node under
// dev/input with the given mode, 0660 unless stated.
void add(const TempDir& dir, const InputDevice& d, mode_t mode = 0660) {
    auto caps = std::filesystem::path("sys/class/input") / d.event / "device";
    dir.write(caps / "capabilities/key", d.key + "\n");
    dir.write(caps / "capabilities/abs", d.abs + "\n");
    dir.write(caps / "properties", d.props + "\n");
    ::chmod(dir.write(std::filesystem::path("dev/input") / d.event, "").c_str(), mode);
}

// Roots the sysfs and dev lookups in the temporary directory, with no help pages.
LinuxAccessibilityTrust trustIn(const TempDir& dir) {
    return {dir.path() / "sys", dir.path() / "dev", {}};
}

// Of the four devices, only the touchpad's node is reported.
TEST(LinuxAccessibilityTrust, FindsTouchpadsByTheirCapabilities) {
    TempDir dir;
    for (const auto& d : {touchpad, touchscreen, penTablet, keyboard})
        add(dir, d);
    EXPECT_EQ(trustIn(dir).touchpads(), std::vector<std::string>{"event5"});
}

// Trust needs every touchpad to be readable and dev/uinput to be writable; 0440 only allows
// reading and 0220 only allows writing, and the touchscreen's mode never counts.
TEST(LinuxAccessibilityTrust, TrustedWhenTheTouchpadsCanBeReadAndUinputWritten) {
    struct Case {
        const char* name;
        std::optional<mode_t> pad, uinput;
        mode_t screen;
        bool trusted;
    };
    const Case cases[] = {
        {"both allowed", 0440, 0220, 0, true},
        {"touchpad unreadable", 0220, 0660, 0660, false},
        {"uinput read-only", 0440, 0440, 0660, false},
        {"no uinput", 0440, std::nullopt, 0660, false},
        {"other devices do not matter", 0440, 0660, 0, true},
        {"no touchpad: uinput decides", std::nullopt, 0660, 0, true},
    };
    // Each case starts from a fresh directory, so no file carries over from the case before.
    for (const auto& c : cases) {
        TempDir dir;
        if (c.pad) add(dir, touchpad, *c.pad);
        add(dir, touchscreen, c.screen);
        if (c.uinput) ::chmod(dir.write("dev/uinput", "").c_str(), *c.uinput);
        auto trust = trustIn(dir);
        FakeHelpPageOpener opener;
        Permissions permissions(trust, opener);
        ObeyFileModes asAUser; // as root every mode would pass
        EXPECT_EQ(permissions.accessibilityGranted(), c.trusted) << c.name;
    }
}

// The first help page in the list that exists becomes a file URL, with the space in its path
// encoded as %20.
TEST(LinuxAccessibilityTrust, SettingsLinkIsTheFirstHelpPageThatExistsAsAFileURL) {
    TempDir dir;
    auto page = dir.write("share dir/help/permissions.html", "<html></html>");
    // missing.html comes first in the list and is skipped because it does not exist.
    LinuxAccessibilityTrust t(dir.path() / "sys", dir.path() / "dev", {dir.path() / "missing.html", page});
    auto link = t.settingsLink();
    ASSERT_TRUE(link);
    EXPECT_EQ(*link, "file://" + dir.path().string() + "/share%20dir/help/permissions.html");

    FakeHelpPageOpener opener;
    // requestAccessibility opens exactly that link, once.
    Permissions(t, opener).requestAccessibility();
    EXPECT_EQ(opener.opened, std::vector<std::string>{*link});

    // With only a missing page in the list, there is no link.
    LinuxAccessibilityTrust none(dir.path(), dir.path(), {dir.path() / "missing.html"});
    EXPECT_EQ(none.settingsLink(), std::nullopt);
}

// Each drain reports whether anything of interest changed (any) and whether an input device was
// added or removed (devices).
TEST(InputDeviceWatch, ReportsDevicesComingAndGoingAndPermissionChanges) {
    TempDir dir;
    dir.write("dev/input/event2", "");
    dir.write("dev/uinput", "");
    InputDeviceWatch watch(dir.path() / "dev");
    ASSERT_GE(watch.fd(), 0);
    using Changes = InputDeviceWatch::Changes;
    // Two Changes values are the same when both of their fields match.
    auto same = [](Changes a, Changes b) { return a.any == b.any && a.devices == b.devices; };

    // A drain with nothing pending returns at once instead of blocking.
    EXPECT_TRUE(same(watch.drain(), {false, false})) << "nothing yet, and the read does not block";
    dir.write("dev/input/event9", "");
    EXPECT_TRUE(same(watch.drain(), {true, true})) << "a device came";
    ::chmod((dir.path() / "dev/input/event9").c_str(), 0600);
    // A permission change on an existing device counts as a change, but not as a device coming or
    // going.
    EXPECT_TRUE(same(watch.drain(), {true, false})) << "its permission changed";
    ::chmod((dir.path() / "dev/uinput").c_str(), 0600);
    EXPECT_TRUE(same(watch.drain(), {true, false})) << "uinput's permission changed";
    // A node that is neither under dev/input nor uinput is not reported, whether it is created or
    // its mode changes.
    dir.write("dev/tty9", "");
    ::chmod((dir.path() / "dev/tty9").c_str(), 0600);
    EXPECT_TRUE(same(watch.drain(), {false, false})) << "other devices are not ours";
    std::filesystem::remove(dir.path() / "dev/input/event2");
    // Removing a device node counts as a device going.
    EXPECT_TRUE(same(watch.drain(), {true, true})) << "a device went";

    // Watching a directory that does not exist yields no changes, and drain does not fail.
    InputDeviceWatch nowhere(dir.path() / "missing");
    EXPECT_TRUE(same(nowhere.drain(), {false, false}));
}

// The shipped help page must contain each command, path and rule a user needs to follow it.
TEST(HelpPage, ShippedPageSaysHowToGrantBothAccesses) {
    std::ifstream in(SORRELWICK_SOURCE_DIR "/share/sorrelwick/help/permissions.html");
    std::stringstream s;
    s << in.rdbuf();
    const std::string page = s.str();
    for (const char* needed :
         {"usermod -aG input",
          R"(KERNEL=="uinput", SUBSYSTEM=="misc", TAG+="uaccess", OPTIONS+="static_node=uinput")",
          "/etc/modules-load.d/uinput.conf", "70-sorrelwick.rules", "&ldquo;input access&rdquo;",
          R"(SUBSYSTEM=="input", KERNEL=="event*", ENV{ID_INPUT_TOUCHPAD}=="1", TAG+="uaccess")"})
        EXPECT_NE(page.find(needed), std::string::npos) << needed;
}

// The shipped udev rules must match the page word for word, and the module-load file must name
// uinput.
TEST(HelpPage, ShippedRuleGrantsWhatThePageSays) {
    std::ifstream in(SORRELWICK_SOURCE_DIR "/packaging/70-sorrelwick.rules");
    std::stringstream s;
    s << in.rdbuf();
    const std::string rules = s.str();
    for (const char* needed :
         {R"(KERNEL=="uinput", SUBSYSTEM=="misc", TAG+="uaccess", OPTIONS+="static_node=uinput")",
          R"(SUBSYSTEM=="input", KERNEL=="event*", ENV{ID_INPUT_TOUCHPAD}=="1", TAG+="uaccess")"})
        EXPECT_NE(rules.find(needed), std::string::npos) << needed;
    std::ifstream load(SORRELWICK_SOURCE_DIR "/packaging/sorrelwick-uinput.conf");
    std::string module;
    // Reads only the first whitespace-separated word of the file.
    load >> module;
    EXPECT_EQ(module, "uinput");
}

// The script writes to a temporary file and then renames it, so waitFor sees the arguments file
// only once it is complete.
TEST(XdgHelpPageOpener, StartsTheOpenerWithTheURLAsItsOneArgument) {
    TempDir dir;
    // Stands in for xdg-open: records its arguments, one per line, then appears under its final name.
    auto script = dir.write("opener", "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > \"$0.tmp\"\n"
                                      "mv \"$0.tmp\" \"$0.args\"\n");
    ::chmod(script.c_str(), 0755);
    XdgHelpPageOpener opener(script.string());
    // A URL with an escape and shell syntax must arrive as one literal argument; if a pwned file
    // appeared, a shell would have run the command.
    const std::string url = "file:///tmp/a%20b/permissions.html;$(touch pwned)";
    ASSERT_TRUE(opener.open(url));
    ASSERT_TRUE(dir.waitFor("opener.args", 5));
    std::ifstream in(dir.path() / "opener.args");
    std::stringstream s;
    s << in.rdbuf();
    EXPECT_EQ(s.str(), url + "\n");
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "pwned"));

    // A string that starts with a dash is refused and never passed on as an option.
    EXPECT_FALSE(opener.open("--help")) << "an option is not a page";
    // open reports failure when the program does not exist.
    EXPECT_FALSE(XdgHelpPageOpener((dir.path() / "no-such-program").string()).open("file:///x"));
}

} // namespace
} // namespace sorrelwick
