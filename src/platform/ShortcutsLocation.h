// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <string>

namespace sorrelwick::ShortcutsLocation {

/// The folder whose executable files are the user's Shortcuts: $XDG_CONFIG_HOME/Sorrelwick/Shortcuts,
/// with ~/.config when XDG_CONFIG_HOME is unset or not an absolute path.
std::filesystem::path folder();

/// `path` as the user would type it: the home folder at its start written as "~".
std::string shown(const std::filesystem::path& path);

} // namespace sorrelwick::ShortcutsLocation
