// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sorrelwick::DesktopEntry {

// The parts of the freedesktop Desktop Entry format that an autostart entry and the application
// list need.

/// The value of an "Exec" key that runs `argv` as given: each argument quoted when it holds a
/// reserved character, "%" doubled, then escaped as a string value (so a backslash becomes four).
/// No value when an argument is not UTF-8 or holds a control character other than tab, line feed
/// and carriage return, which an entry cannot carry.
std::optional<std::string> execValue(const std::vector<std::string>& argv);

/// `text` escaped as a string value ("\\", "\n", "\t", "\r", and "\s" for a blank at either end), for
/// keys such as "TryExec" that hold a path rather than a command line. No value for what `execValue`
/// refuses.
std::optional<std::string> stringValue(std::string_view text);

/// The arguments of an "Exec" value as written in the file: string escapes undone, "%%" made "%"
/// (other field codes dropped), then split at unquoted blanks. No value when a quote is left open.
std::optional<std::vector<std::string>> execArguments(std::string_view value);

/// The value of `key` in the "[Desktop Entry]" group of `text`, as written (not unescaped); the
/// last one wins. Blanks around the "=" are ignored; localised variants ("Key[xx]") are not `key`.
std::optional<std::string> value(std::string_view text, std::string_view key);

/// The keys of the "[Desktop Entry]" group with their values as written; localised variants
/// ("Name[de]") are keys of their own. The last one of a key wins.
using Group = std::map<std::string, std::string, std::less<>>;
Group group(std::string_view text);

/// A string value with its escapes undone: "\s", "\n", "\t", "\r" and "\\".
std::string unescaped(std::string_view value);

/// The items of a list value ("GNOME;KDE;"), escapes undone; "\;" is a ";" inside an item.
std::vector<std::string> listItems(std::string_view value);

/// The value of the localestring `key` for `locale` (as in LC_MESSAGES:
/// lang_COUNTRY.ENCODING@MODIFIER), escapes undone: "key[lang_COUNTRY@MODIFIER]",
/// "key[lang_COUNTRY]", "key[lang@MODIFIER]", "key[lang]", then `key`, the first present.
std::optional<std::string> localized(const Group& group, std::string_view key, std::string_view locale);

} // namespace sorrelwick::DesktopEntry
