// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <sys/types.h>

namespace sorrelwick::testing {

/// Starts `argv` with exactly `env`, standard input from /dev/null and standard output and error
/// into `output` (appended). `keepFd`, when given, stays open in the child. The child is killed
/// when the test process dies, even by a crash. Returns its pid, or -1.
pid_t startChild(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                 const std::string& output, int keepFd = -1);

/// As startChild, but standard output goes to `outFd` (a pipe the caller reads, say) and standard
/// error alone into `errors`.
pid_t startChildWithOutput(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                           int outFd, const std::string& errors);

/// Kills the child (SIGKILL) and reaps it.
void stopChild(pid_t pid);

/// Runs `body` in a forked copy of the test process, whose only thread is then its main thread, and
/// answers how that ended: its exit status (0 when `body` returns), 128 + the signal that ended it,
/// or -1 when it still ran after `seconds` (it is killed then).
int runInChild(const std::function<void()>& body, double seconds = 30);

} // namespace sorrelwick::testing
