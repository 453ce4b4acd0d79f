// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/Log.h"
#include "platform/ScriptRunner.h"
#include "platform/linux/desktop/DesktopActions.h"

namespace sorrelwick {

/// Runs the scripts of the system actions the Linux way; there is no general script host.
class LinuxScriptRunner final : public ScriptRunner {
public:
    explicit LinuxScriptRunner(DesktopActions& desktop) : desktop_(desktop) {}
    void run(const std::string& source) override {
        if (auto intent = DesktopTranslation::script(source)) return desktop_.perform(*intent);
        Log::warning("no way to run this script on Linux");
    }

private:
    DesktopActions& desktop_;
};

} // namespace sorrelwick
