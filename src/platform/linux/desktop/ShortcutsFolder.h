// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sorrelwick {

/// The user's Shortcuts on Linux: the executable files of one folder, listed and run by name.
/// A name is only ever looked up inside the folder and the file is started directly.
class ShortcutsFolder {
public:
    explicit ShortcutsFolder(std::filesystem::path folder) : folder_(std::move(folder)) {}

    /// $XDG_CONFIG_HOME/Sorrelwick/Shortcuts, with ~/.config when XDG_CONFIG_HOME is unset.
    static std::filesystem::path defaultFolder();

    const std::filesystem::path& folder() const { return folder_; }

    /// Names of the executable files, one per line (hidden files and names with a line break are
    /// left out). Empty when the folder does not exist.
    std::string listing() const;
    /// The file a name stands for; no value for an empty name, ".", "..", a name with '/', a hidden
    /// name, or when there is no executable file of that name.
    std::optional<std::filesystem::path> resolve(std::string_view name) const;
    /// Starts the Shortcut without waiting for it. False when the name resolves to nothing or the
    /// file could not be started.
    bool run(std::string_view name) const;

private:
    std::filesystem::path folder_;
};

} // namespace sorrelwick
