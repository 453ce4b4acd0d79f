// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/LoginItemService.h"

#include <filesystem>

namespace sorrelwick {

/// Open at login through the desktop's autostart folder: the entry "sorrelwick.desktop" in
/// $XDG_CONFIG_HOME/autostart (else ~/.config/autostart) runs this program at login. It is
/// written to register and removed to unregister; only an entry that runs this very program and
/// is not hidden counts as registered. The entry names the program in TryExec too, so a session
/// skips it once the program is gone.
class XdgAutostartLoginItemService final : public LoginItemService {
public:
    /// `entry`: the file to keep; `program`: the absolute path the entry must run.
    XdgAutostartLoginItemService(std::filesystem::path entry, std::filesystem::path program);

    /// For the running program in the user's autostart folder.
    static XdgAutostartLoginItemService forThisProgram();

    /// $XDG_CONFIG_HOME when it is an absolute path, else $HOME/.config; no value without either.
    static std::optional<std::filesystem::path> configHome(const char* xdgConfigHome, const char* home);
    /// The running program's absolute path, from /proc/self/exe.
    static std::optional<std::filesystem::path> thisProgram();

    Status status() const override;
    std::optional<std::string> registerApp() override;
    std::optional<std::string> unregisterApp() override;

    const std::filesystem::path& entry() const { return entry_; }

private:
    std::filesystem::path entry_;
    std::filesystem::path program_;
};

} // namespace sorrelwick
