// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/wiring/LinuxActionPorts.h"
#include "LinuxTestSupport.h"
#include "actions/MediaKeys.h"
#include "core/VirtualScheduler.h"

#include <gtest/gtest.h>

namespace sorrelwick {
namespace {

using namespace sorrelwick::testing;

// The adapters as the application wires them, in a session with no display and no uinput access.
TEST(LinuxActionPorts, WireTheDomainToTheUsersShortcutsWithoutADisplay) {
    TempDir dir;
    ScopedEnv config("XDG_CONFIG_HOME", dir.path().string());
    ScopedEnv display("DISPLAY", "");
    ScopedEnv session("XDG_SESSION_TYPE", "tty");
    auto folder = dir.path() / "Sorrelwick" / "Shortcuts";
    std::filesystem::create_directories(folder);
    writeFile(folder / "Focus", "#!/bin/sh\n", true);
    writeFile(folder / "alarm", "#!/bin/sh\n", true);

    VirtualScheduler scheduler;
    LinuxActionPorts ports(scheduler);
    SystemActions actions(ports.ports());
    EXPECT_EQ(actions.shortcutNames(), (std::vector<std::string>{"Focus", "alarm"}));
    // Without a device or a display these do nothing, and nothing fails.
    actions.press(KeyCombo(0, 0, "A"));
    actions.middleClick();
    EXPECT_FALSE(actions.snap(SystemActions::Snap::left));
    EXPECT_FALSE(actions.openApp((dir.path() / "missing").string()));
    EXPECT_FALSE(actions.openURL(""));
}

} // namespace
} // namespace sorrelwick
