// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/desktop/ShortcutsFolder.h"

#include "platform/ShortcutsLocation.h"
#include "platform/linux/process/Spawn.h"

namespace sorrelwick {

namespace {
// Refuses empty names and names starting with '.', which covers ".", ".." and hidden files. Also
// refuses any '/', NUL or line break, so a name stays inside the folder and takes exactly one
// listing line.
bool acceptableName(std::string_view name) {
    return !name.empty() && name.front() != '.' && name.find('/') == std::string_view::npos &&
           name.find('\0') == std::string_view::npos && name.find('\n') == std::string_view::npos;
}
} // namespace

std::filesystem::path ShortcutsFolder::defaultFolder() {
    return ShortcutsLocation::folder();
}

std::string ShortcutsFolder::listing() const {
    std::string out;
    std::error_code ec;
    // A missing or unreadable folder sets ec and gives "". Names come in directory order,
    // unsorted.
    for (const auto& entry : std::filesystem::directory_iterator(folder_, ec)) {
        std::string name = entry.path().filename().string();
        if (!acceptableName(name) || !Spawn::isExecutableFile(entry.path())) continue;
        out += name;
        out += '\n';
    }
    return out;
}

std::optional<std::filesystem::path> ShortcutsFolder::resolve(std::string_view name) const {
    if (!acceptableName(name)) return std::nullopt;
    std::filesystem::path p = folder_ / std::string(name);
    // Only an executable file resolves; a folder or a plain file of that name gives no value.
    if (!Spawn::isExecutableFile(p)) return std::nullopt;
    return p;
}

bool ShortcutsFolder::run(std::string_view name) const {
    auto path = resolve(name);
    if (!path) return false;
    // The Shortcut is started with no arguments.
    return Spawn::detached({path->string()});
}

} // namespace sorrelwick
