// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sorrelwick::Spawn {

/// A regular file this process may execute (symbolic links followed).
bool isExecutableFile(const std::string& path);

/// The executable a program name stands for: a name with a '/' is taken as a path, any other is
/// looked up in PATH. No value when there is no executable file.
std::optional<std::string> findExecutable(std::string_view name);

/// Starts argv[0] (a path) with argv as its arguments, standard streams on the null device, in a
/// session of its own, and never waits for it (it is reparented, so no zombie is left).
/// False when it could not be started.
bool detached(const std::vector<std::string>& argv);

struct Result {
    bool exited = false; // false: still running at the deadline
    int status = -1;     // exit status when it exited normally, else -1
    std::string output;  // standard output when captured
};

/// Starts argv[0] and waits at most `timeoutSeconds` for it to end. With `captureOutput` its
/// standard output is read to the end. When the deadline passes the child is killed, or, with
/// `leaveRunning`, left to run and reaped in the background. No value when it could not start.
std::optional<Result> run(const std::vector<std::string>& argv, double timeoutSeconds, bool captureOutput,
                          bool leaveRunning = false);

} // namespace sorrelwick::Spawn
