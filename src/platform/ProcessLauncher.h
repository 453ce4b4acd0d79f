// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace sorrelwick {

/// Starts tools directly (never through a shell): the path is the executable, `args` reach it
/// as separate arguments.
class ProcessLauncher {
public:
    virtual ~ProcessLauncher() = default;

    /// Starts the tool with standard output and error on the null device and does not wait for
    /// it. False when it could not be started.
    virtual bool launch(const std::string& path, const std::vector<std::string>& args) = 0;

    /// Starts the tool with standard output on a pipe (standard error on the null device), reads
    /// the pipe to its end and waits for the exit. No value when it could not be started.
    virtual std::optional<std::string> readOutput(const std::string& path,
                                                  const std::vector<std::string>& args) = 0;
};

} // namespace sorrelwick
