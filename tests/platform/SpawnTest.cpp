// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/process/Spawn.h"
#include "ChildProcess.h"
#include "LinuxTestSupport.h"

#include <gtest/gtest.h>

#include <csignal>

namespace sorrelwick {
namespace {

using namespace sorrelwick::testing;

TEST(Spawn, ArgumentsReachTheChildLiterally) {
    auto printf = Spawn::findExecutable("printf");
    ASSERT_TRUE(printf);
    // Spaces, shell metacharacters, quotes, substitutions, a backslash, a glob, an empty string,
    // an option-like "-n", a newline and non-ASCII text. Each must arrive unchanged as a separate
    // argument.
    const std::vector<std::string> args = {
        "two words",   "semi;colon", "\"double\" 'single'", "$(id) `id` $HOME", "a\\b", "*", "", "-n",
        "line\nbreak", "ünï"};
    // The C++ literal holds a backslash followed by n, which the printf program turns into a
    // newline. printf reuses the format for each remaining argument, so every argument comes back
    // on its own bracketed line.
    std::vector<std::string> argv{*printf, "[%s]\\n"};
    argv.insert(argv.end(), args.begin(), args.end());
    // The second argument is a time limit in seconds, as the 0.2 s case below shows.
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

    // A program that cannot be started yields no result at all, rather than a result with a
    // failing status.
    EXPECT_EQ(Spawn::run({"/nonexistent/tool"}, 5, true), std::nullopt);
    EXPECT_FALSE(Spawn::detached({"/nonexistent/tool"}));
    EXPECT_EQ(Spawn::findExecutable("no-such-tool-here"), std::nullopt);
    // /etc/passwd exists but lacks execute permission, so the lookup must reject it.
    EXPECT_EQ(Spawn::findExecutable("/etc/passwd"), std::nullopt) << "not executable";
}

TEST(Spawn, ADeadlineEndsAHungChild) {
    auto sleep = Spawn::findExecutable("sleep");
    ASSERT_TRUE(sleep);
    auto start = std::chrono::steady_clock::now();
    // A 0.2 s limit on a 30 s sleep. `exited` being false means the child was ended instead of
    // finishing; the 20 s bound only proves the child was not waited out.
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
    // The script writes to a .tmp file and then renames it, so the marker only appears once
    // complete and the existence check never reads half a file.
    writeFile(script,
              "#!/bin/sh\nprintf '%s|' \"$@\" > '" + marker.string() + ".tmp'\nmv '" + marker.string() +
                  ".tmp' '" + marker.string() + "'\n",
              true);
    ASSERT_TRUE(Spawn::detached({script.string(), "a b", "c;d"}));
    ASSERT_TRUE(waitUntil([&] { return std::filesystem::exists(marker); }));
    // "a b" and "c;d" arrive as two arguments, neither split nor interpreted.
    EXPECT_EQ(readFile(marker), "a b|c;d|");
}

/// Whether the `SigIgn:` line of a /proc/<pid>/status text has SIGPIPE.
bool ignoresSigpipe(const std::string& status) {
    // SigIgn holds a hexadecimal mask in which signal n is bit n-1, so SIGPIPE (13) is 0x1000. The
    // +7 skips the "SigIgn:" label, and stoull skips the following whitespace.
    const auto at = status.find("SigIgn:");
    return at != std::string::npos &&
           (std::stoull(status.substr(at + 7), nullptr, 16) & (1ull << (SIGPIPE - 1))) != 0;
}

TEST(Spawn, ChildrenGetSigpipeBackThoughTheProgramIgnoresIt) {
    TempDir dir;
    const auto marker = dir.path() / "detached";
    const auto script = dir.path() / "status";
    writeFile(script,
              "#!/bin/sh\ncat /proc/self/status > '" + marker.string() + ".tmp'\nmv '" + marker.string() +
                  ".tmp' '" + marker.string() + "'\n",
              true);
    // SIG_IGN survives exec, so both spawned programs would inherit it unless Spawn restores the
    // default. The lambda encodes which check failed in its exit code, and the message below
    // decodes it.
    const int status = runInChild([&] {
        ::signal(SIGPIPE, SIG_IGN);
        auto run = Spawn::run({"/bin/cat", "/proc/self/status"}, 10, true);
        if (!run || !run->exited || ignoresSigpipe(run->output)) ::_exit(2);
        if (!Spawn::detached({script.string()}) ||
            !waitUntil([&] { return std::filesystem::exists(marker); }, 10))
            ::_exit(3);
        ::_exit(ignoresSigpipe(readFile(marker)) ? 4 : 0);
    });
    EXPECT_EQ(status, 0) << "2: the child waited for ignores SIGPIPE, 3: the detached one did not run, "
                            "4: the detached one ignores it";
}

} // namespace
} // namespace sorrelwick
