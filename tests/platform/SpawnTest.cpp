// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/process/Spawn.h"
#include "LinuxTestSupport.h"

#include <gtest/gtest.h>

namespace sorrelwick {
namespace {

using namespace sorrelwick::testing;

TEST(Spawn, ArgumentsReachTheChildLiterally) {
    auto printf = Spawn::findExecutable("printf");
    ASSERT_TRUE(printf);
    const std::vector<std::string> args = {
        "two words",   "semi;colon", "\"double\" 'single'", "$(id) `id` $HOME", "a\\b", "*", "", "-n",
        "line\nbreak", "ünï"};
    std::vector<std::string> argv{*printf, "[%s]\\n"};
    argv.insert(argv.end(), args.begin(), args.end());
    auto r = Spawn::run(argv, 5, true);
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->exited);
    EXPECT_EQ(r->status, 0);
    std::string expected;
    for (const auto& a : args)
        expected += "[" + a + "]\n";
    EXPECT_EQ(r->output, expected);
}

TEST(Spawn, ReportsExitStatusAndMissingPrograms) {
    auto f = Spawn::findExecutable("false");
    ASSERT_TRUE(f);
    auto r = Spawn::run({*f}, 5, false);
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->exited);
    EXPECT_NE(r->status, 0);

    EXPECT_EQ(Spawn::run({"/nonexistent/tool"}, 5, true), std::nullopt);
    EXPECT_FALSE(Spawn::detached({"/nonexistent/tool"}));
    EXPECT_EQ(Spawn::findExecutable("no-such-tool-here"), std::nullopt);
    EXPECT_EQ(Spawn::findExecutable("/etc/passwd"), std::nullopt) << "not executable";
}

TEST(Spawn, ADeadlineEndsAHungChild) {
    auto sleep = Spawn::findExecutable("sleep");
    ASSERT_TRUE(sleep);
    auto start = std::chrono::steady_clock::now();
    auto r = Spawn::run({*sleep, "30"}, 0.2, true);
    ASSERT_TRUE(r);
    EXPECT_FALSE(r->exited);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20))
        << "the 30 s child was not awaited";
}

TEST(Spawn, ADetachedChildRunsWithoutBeingWaitedFor) {
    TempDir dir;
    auto marker = dir.path() / "ran";
    auto script = dir.path() / "tool";
    writeFile(script,
              "#!/bin/sh\nprintf '%s|' \"$@\" > '" + marker.string() + ".tmp'\nmv '" + marker.string() +
                  ".tmp' '" + marker.string() + "'\n",
              true);
    ASSERT_TRUE(Spawn::detached({script.string(), "a b", "c;d"}));
    ASSERT_TRUE(waitUntil([&] { return std::filesystem::exists(marker); }));
    EXPECT_EQ(readFile(marker), "a b|c;d|");
}

} // namespace
} // namespace sorrelwick
