// SPDX-License-Identifier: GPL-3.0-or-later
#include "actions/GestureAction.h"

#include "actions/SystemActions.h"
#include "actions/URL.h"

#include <string_view>

namespace sorrelwick {
namespace {

/// The last component of a file path without its extension: "/Applications/Mail.app/" gives "Mail".
std::string baseName(std::string_view path) {
    while (path.size() > 1 && path.back() == '/')
        path.remove_suffix(1);
    if (path == "/") return std::string(path);
    if (std::size_t slash = path.rfind('/'); slash != std::string_view::npos) path.remove_prefix(slash + 1);
    // A leading dot marks a hidden file, not an extension; a trailing one has nothing after it.
    std::size_t dot = path.rfind('.');
    if (dot != std::string_view::npos && dot != 0 && dot + 1 < path.size()) path = path.substr(0, dot);
    return std::string(path);
}

} // namespace

std::optional<std::string> GestureAction::appName() const {
    if (!appPath) return std::nullopt;
    return baseName(*appPath);
}

std::string GestureAction::summary() const {
    switch (kind) {
    case ActionKind::keyboardShortcut:
        return shortcut ? shortcut->shownText() : "Shortcut (not set)";
    case ActionKind::openApp:
        return appPath ? "Open " + baseName(*appPath) : "Open app (not set)";
    case ActionKind::openURL:
        if (url) {
            if (std::optional<URL> parsed = URL::parse(SystemActions::normalizedURL(*url));
                parsed && parsed->host())
                return "Open " + *parsed->host();
        }
        return "Website (not set)";
    case ActionKind::runShortcut:
        return shortcutName ? "“" + *shortcutName + "”" : "Script (not set)";
    default:
        return std::string(kind.shortLabel());
    }
}

} // namespace sorrelwick
