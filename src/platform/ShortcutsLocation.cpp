// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ShortcutsLocation.h"

#include <cstdlib>
#include <string_view>

namespace sorrelwick::ShortcutsLocation {

std::filesystem::path folder() {
    std::filesystem::path base;
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    // An XDG_CONFIG_HOME that is empty or relative is ignored. When HOME is also unset, the path
    // lies under /nonexistent, so nothing is found there.
    if (xdg && *xdg == '/')
        base = xdg;
    else if (const char* home = std::getenv("HOME"))
        base = std::filesystem::path(home) / ".config";
    else
        base = "/nonexistent";
    return base / "Sorrelwick" / "Shortcuts";
}

std::string shown(const std::filesystem::path& path) {
    std::string text = path.string();
    const char* home = std::getenv("HOME");
    if (!home || *home != '/') return text;
    std::string_view h(home);
    // Trailing slashes are dropped, so HOME=/home/u/ still matches /home/u/x. A HOME of just / is
    // never shortened.
    while (h.size() > 1 && h.back() == '/')
        h.remove_suffix(1);
    if (h == "/") return text;
    // A slash must follow the home prefix. With HOME=/home/u, /home/u/a becomes ~/a, while
    // /home/uv and /home/u itself stay unchanged.
    if (text.size() > h.size() && text.compare(0, h.size(), h) == 0 && text[h.size()] == '/')
        return "~" + text.substr(h.size());
    return text;
}

} // namespace sorrelwick::ShortcutsLocation
