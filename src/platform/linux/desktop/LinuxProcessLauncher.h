// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/ProcessLauncher.h"
#include "platform/linux/desktop/DesktopActions.h"

namespace sorrelwick {

/// Starts tools without a shell; the tools of the system actions are done the Linux way instead.
class LinuxProcessLauncher final : public ProcessLauncher {
public:
    static constexpr double readTimeout = 10.0;

    explicit LinuxProcessLauncher(DesktopActions& desktop) : desktop_(desktop) {}

    bool launch(const std::string& path, const std::vector<std::string>& args) override;
    std::optional<std::string> readOutput(const std::string& path,
                                          const std::vector<std::string>& args) override;

private:
    DesktopActions& desktop_;
};

} // namespace sorrelwick
