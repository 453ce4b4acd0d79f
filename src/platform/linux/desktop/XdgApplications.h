// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/InstalledApplications.h"

#include <filesystem>
#include <string>
#include <vector>

namespace sorrelwick {

/// The applications of the desktop entries in the XDG data folders' "applications" folders, as
/// the desktop's menus list them: an entry's id (its path below "applications", "/" made "-")
/// found in an earlier folder hides the same id in later ones; entries that are hidden, kept
/// out of menus, not applications, meant for other desktops or whose TryExec program is missing
/// are left out. Names are read in the session's language.
class XdgApplications final : public InstalledApplications {
public:
    /// Where and for whom entries are read.
    struct Session {
        /// The data folders, most important first: $XDG_DATA_HOME, then $XDG_DATA_DIRS.
        std::vector<std::filesystem::path> dataFolders;
        /// $XDG_CURRENT_DESKTOP's names.
        std::vector<std::string> desktops;
        /// The language names are read in, as in LC_MESSAGES ("de_DE.UTF-8"); empty for none.
        std::string locale;

        /// From this process's environment: $XDG_DATA_HOME (else ~/.local/share) and
        /// $XDG_DATA_DIRS (else /usr/local/share and /usr/share), relative folders left out;
        /// the language from LC_ALL, else LC_MESSAGES, else LANG.
        static Session current();
    };

    explicit XdgApplications(Session session);

    std::vector<InstalledApplication> list() override;
    std::optional<InstalledApplication> entry(const std::string& path) override;

    const Session& session() const { return session_; }

private:
    Session session_;
};

} // namespace sorrelwick
