// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/ScriptRunner.h"

#include <vector>

namespace sorrelwick {

// Records each script source passed to run, in order, and never executes it.
class FakeScriptRunner final : public ScriptRunner {
public:
    void run(const std::string& source) override { ran.push_back(source); }
    std::vector<std::string> ran;
};

} // namespace sorrelwick
