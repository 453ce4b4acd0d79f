// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace sorrelwick {

/// Compiles and runs an automation script given as source text, on the calling thread.
/// Failures (compile errors, refused permission) are the adapter's to report or drop.
class ScriptRunner {
public:
    virtual ~ScriptRunner() = default;
    virtual void run(const std::string& source) = 0;
};

} // namespace sorrelwick
