// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/desktop/XdgApplications.h"

#include "platform/linux/desktop/DesktopEntry.h"
#include "platform/linux/process/Spawn.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <string_view>
#include <system_error>

namespace sorrelwick {

namespace fs = std::filesystem;

namespace {

// Far beyond any real entry (those with every translation stay under 100 KiB).
constexpr std::uintmax_t largestEntry = 1 << 20;

// An unset variable reads as "", the same as a variable set to empty.
std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// Empty pieces are dropped, so "a::b:" gives {"a", "b"} and "" gives {}.
std::vector<std::string> split(std::string_view text, char separator) {
    std::vector<std::string> parts;
    while (true) {
        const std::size_t end = text.find(separator);
        // For the last piece, end is npos and substr takes the rest of the text.
        if (!text.substr(0, end).empty()) parts.emplace_back(text.substr(0, end));
        if (end == std::string_view::npos) return parts;
        text.remove_prefix(end + 1);
    }
}

// Refuses anything that is not a regular file, anything larger than largestEntry, and any
// filesystem error. A failing file_size returns the largest uintmax_t, which also fails the size
// test.
std::optional<std::string> readEntry(const fs::path& file) {
    std::error_code error;
    if (!fs::is_regular_file(file, error) || fs::file_size(file, error) > largestEntry || error)
        return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Only the exact text "true" counts; "True" or "1" does not.
bool isTrue(const DesktopEntry::Group& group, std::string_view key) {
    auto it = group.find(key);
    return it != group.end() && it->second == "true";
}

// When OnlyShowIn is present, it must name one of our desktops; when NotShowIn is present, it must
// name none. With desktops {"GNOME"}, "OnlyShowIn=KDE;" hides the entry and "NotShowIn=XFCE;"
// keeps it. With no current desktop, every OnlyShowIn entry is hidden.
bool meantForUs(const DesktopEntry::Group& group, const std::vector<std::string>& desktops) {
    auto names = [&group](std::string_view key) -> std::optional<std::vector<std::string>> {
        auto it = group.find(key);
        if (it == group.end()) return std::nullopt;
        return DesktopEntry::listItems(it->second);
    };
    auto anyOurs = [&desktops](const std::vector<std::string>& list) {
        return std::ranges::any_of(list, [&desktops](const std::string& name) {
            return std::ranges::find(desktops, name) != desktops.end();
        });
    };
    if (auto only = names("OnlyShowIn"); only && !anyOurs(*only)) return false;
    if (auto not_ = names("NotShowIn"); not_ && anyOurs(*not_)) return false;
    return true;
}

/// The application an entry describes; none unless it is a readable application entry with a name.
std::optional<InstalledApplication> application(const fs::path& file, const DesktopEntry::Group& group,
                                                const std::string& locale) {
    // Type must be exactly "Application", so Link and Directory entries give nothing.
    auto type = group.find("Type");
    if (type == group.end() || type->second != "Application") return std::nullopt;
    std::optional<std::string> name = DesktopEntry::localized(group, "Name", locale);
    if (!name || name->empty()) return std::nullopt;
    // The icon is optional and is "" when absent.
    return InstalledApplication{file.string(), *name,
                                DesktopEntry::localized(group, "Icon", locale).value_or("")};
}

} // namespace

XdgApplications::Session XdgApplications::Session::current() {
    Session s;
    const std::string home = environment("HOME");
    std::string dataHome = environment("XDG_DATA_HOME");
    // A relative or unset XDG_DATA_HOME is replaced by ~/.local/share, but only when HOME is
    // absolute; otherwise there is no user folder.
    if (dataHome.empty() || dataHome.front() != '/')
        dataHome = home.empty() || home.front() != '/' ? "" : home + "/.local/share";
    if (!dataHome.empty()) s.dataFolders.emplace_back(dataHome);
    std::string dirs = environment("XDG_DATA_DIRS");
    // The default keeps its trailing slashes, and split drops the empty pieces they leave.
    if (dirs.empty()) dirs = "/usr/local/share/:/usr/share/";
    for (const std::string& dir : split(dirs, ':'))
        if (dir.front() == '/') s.dataFolders.emplace_back(dir);
    s.desktops = split(environment("XDG_CURRENT_DESKTOP"), ':');
    // The first variable that is not empty wins. When all three are empty, locale stays "".
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        s.locale = environment(name);
        if (!s.locale.empty()) break;
    }
    return s;
}

XdgApplications::XdgApplications(Session session) : session_(std::move(session)) {}

// Folders are walked most important first. seen is shared across all folders, so an id found
// earlier hides the same id later, even if the earlier entry is then skipped.
std::vector<InstalledApplication> XdgApplications::list() {
    std::vector<InstalledApplication> apps;
    std::set<std::string> seen;
    for (const fs::path& data : session_.dataFolders) {
        const fs::path folder = data / "applications";
        std::error_code error;
        // Sorted, so that of two files with one id in a folder the same one wins every time.
        std::vector<fs::path> files;
        // The walk stops at the first error. skip_permission_denied passes over folders that
        // cannot be entered instead of ending the walk.
        for (fs::recursive_directory_iterator
                 it(folder, fs::directory_options::skip_permission_denied, error),
             end;
             !error && it != end; it.increment(error))
            if (it->path().extension() == ".desktop" && !it->is_directory(error)) files.push_back(it->path());
        std::ranges::sort(files);
        for (const fs::path& file : files) {
            // The id is the path below the applications folder, with '/' turned into '-'. For
            // example, kde/foo.desktop gives "kde-foo.desktop".
            std::string id = file.lexically_relative(folder).string();
            std::ranges::replace(id, '/', '-');
            // The first file of an id is the one the desktop uses, even when it hides the application.
            if (!seen.insert(id).second) continue;
            const std::optional<std::string> text = readEntry(file);
            if (!text) continue;
            const DesktopEntry::Group group = DesktopEntry::group(*text);
            if (isTrue(group, "Hidden") || isTrue(group, "NoDisplay") ||
                !meantForUs(group, session_.desktops))
                continue;
            // An entry whose TryExec program cannot be found is left out.
            if (auto tryExec = group.find("TryExec");
                tryExec != group.end() && !Spawn::findExecutable(DesktopEntry::unescaped(tryExec->second)))
                continue;
            if (auto app = application(file, group, session_.locale)) apps.push_back(std::move(*app));
        }
    }
    return apps;
}

// Reads one entry by path, without the Hidden, NoDisplay, desktop and TryExec checks that list()
// applies. Only the extension, readability and application() decide.
std::optional<InstalledApplication> XdgApplications::entry(const std::string& path) {
    if (fs::path(path).extension() != ".desktop") return std::nullopt;
    const std::optional<std::string> text = readEntry(path);
    if (!text) return std::nullopt;
    return application(path, DesktopEntry::group(*text), session_.locale);
}

} // namespace sorrelwick
