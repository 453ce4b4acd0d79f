// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/desktop/DesktopEntry.h"

#include "core/Trim.h"
#include "core/Utf8.h"

namespace sorrelwick::DesktopEntry {

namespace {

// Any of these characters, or an empty argument, makes quoted() wrap the argument in double
// quotes.
constexpr std::string_view reserved = " \t\n\"'\\><~|&;$*?#()`";

// Blanks around a line, key or value; at the end also the CR of a file with CRLF lines.
constexpr std::string_view blanks = " \t";
// Carriage return is trimmed only at the end, where it sits on lines of a CRLF file.
constexpr std::string_view blanksAtEnd = " \t\r";

std::string quoted(const std::string& arg) {
    // An empty argument still gets quotes, so it is written as "" and splits back into an empty
    // argument.
    if (!arg.empty() && arg.find_first_of(reserved) == std::string::npos) return arg;
    std::string out = "\"";
    for (char c : arg) {
        // Inside double quotes only these four characters need a backslash; for example a"b
        // becomes "a\"b".
        if (c == '"' || c == '`' || c == '$' || c == '\\') out += '\\';
        out += c;
    }
    return out + '"';
}

/// Whether an entry can carry `text`: UTF-8 without control characters other than tab, line feed
/// and carriage return.
bool writable(std::string_view text) {
    // UTF-8 is checked first; every byte of a multibyte sequence is 0x80 or above, so the loop
    // below only ever rejects ASCII control bytes and DEL.
    if (!isUtf8(text)) return false;
    for (unsigned char c : text)
        if ((c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0x7f) return false;
    return true;
}

// Blanks are not escaped here; stringValue turns only a blank at either end into "\s".
std::string escapedChar(char c) {
    switch (c) {
    case '\\':
        return "\\\\";
    case '\n':
        return "\\n";
    case '\t':
        return "\\t";
    case '\r':
        return "\\r";
    default:
        return std::string(1, c);
    }
}

} // namespace

std::string unescaped(std::string_view value) {
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        // A backslash that ends the value has nothing to escape and is kept as written.
        if (value[i] != '\\' || i + 1 == value.size()) {
            out += value[i];
            continue;
        }
        switch (char c = value[++i]) {
        case 's':
            out += ' ';
            break;
        case 'n':
            out += '\n';
            break;
        case 't':
            out += '\t';
            break;
        case 'r':
            out += '\r';
            break;
        case '\\':
            out += '\\';
            break;
        // An unknown escape keeps both characters, so "\x" stays "\x".
        default:
            out += '\\';
            out += c;
        }
    }
    return out;
}

// Quoting comes before escaping, so backslashes added by quoting are doubled again: the argument
// a\b is quoted as "a\\b" and written as "a\\\\b".
std::optional<std::string> execValue(const std::vector<std::string>& argv) {
    std::string line;
    for (const auto& arg : argv) {
        // A single argument an entry cannot carry refuses the whole command line.
        if (!writable(arg)) return std::nullopt;
        if (!line.empty()) line += ' ';
        line += quoted(arg);
    }
    std::string value;
    for (char c : line) {
        if (c == '%')
            value += "%%";
        else
            value += escapedChar(c);
    }
    return value;
}

std::optional<std::string> stringValue(std::string_view text) {
    if (!writable(text)) return std::nullopt;
    std::string value;
    for (char c : text)
        value += escapedChar(c);
    // Readers drop blanks around a value, so one at either end is written as "\s".
    if (!value.empty() && value.back() == ' ') value.replace(value.size() - 1, 1, "\\s");
    // A lone blank is handled by the line above alone: " " becomes "\s", whose first character is
    // then a backslash, not a blank.
    if (!value.empty() && value.front() == ' ') value.replace(0, 1, "\\s");
    return value;
}

std::optional<std::vector<std::string>> execArguments(std::string_view value) {
    std::string line;
    // Undoes execValue in reverse order: string escapes first, then field codes, then quotes.
    std::string text = unescaped(value);
    for (std::size_t i = 0; i < text.size(); ++i) {
        // "%%" yields "%", any other "%" drops itself and the next character, and a "%" at the
        // very end is kept; "app %U 50%%" becomes "app  50%".
        if (text[i] != '%' || i + 1 == text.size()) {
            line += text[i];
        } else if (text[++i] == '%') {
            line += '%';
        }
    }

    std::vector<std::string> args;
    std::string arg;
    // inArg rather than an empty arg marks an argument, so a quoted "" still yields an empty
    // argument.
    bool inArg = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        if (c == ' ' || c == '\t' || c == '\n') {
            if (inArg) args.push_back(std::move(arg));
            arg.clear();
            inArg = false;
            continue;
        }
        inArg = true;
        // Within double quotes a backslash escapes only ", `, $ and \; before any other character
        // it is kept literally, and reaching the end without a closing quote gives no value.
        if (c == '"') {
            for (++i;; ++i) {
                if (i == line.size()) return std::nullopt;
                if (line[i] == '"') break;
                if (line[i] == '\\' && i + 1 < line.size() &&
                    std::string_view("\"`$\\").find(line[i + 1]) != std::string_view::npos)
                    ++i;
                arg += line[i];
            }
        } else if (c == '\'') {
            // Single quotes take everything up to the next single quote literally, backslashes
            // included.
            std::size_t end = line.find('\'', i + 1);
            if (end == std::string::npos) return std::nullopt;
            arg.append(line, i + 1, end - i - 1);
            i = end;
        } else if (c == '\\' && i + 1 < line.size()) {
            arg += line[++i];
        } else {
            arg += c;
        }
    }
    if (inArg) args.push_back(std::move(arg));
    return args;
}

std::optional<std::string> value(std::string_view text, std::string_view key) {
    // The whole text is parsed again on each call.
    const Group keys = group(text);
    auto it = keys.find(key);
    if (it == keys.end()) return std::nullopt;
    return it->second;
}

Group group(std::string_view text) {
    Group keys;
    bool inGroup = false;
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        std::string_view line = trim(text.substr(0, end), blanks, blanksAtEnd);
        // A last line without a line feed is consumed whole, which ends the loop.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        // A "#" counts as a comment only as the first character after leading blanks are trimmed.
        if (line.empty() || line.front() == '#') continue;
        if (line.front() == '[') {
            // Any other group header stops collection until "[Desktop Entry]" appears again; lines
            // before the first header belong to no group and are skipped.
            inGroup = line == "[Desktop Entry]";
            continue;
        }
        std::size_t eq = line.find('=');
        if (!inGroup || eq == std::string_view::npos) continue;
        // insert_or_assign lets a later duplicate replace an earlier one; both sides are trimmed,
        // so "Name = X" stores "Name" with "X".
        keys.insert_or_assign(std::string(trim(line.substr(0, eq), blanks, blanksAtEnd)),
                              std::string(trim(line.substr(eq + 1), blanks, blanksAtEnd)));
    }
    return keys;
}

std::vector<std::string> listItems(std::string_view value) {
    std::vector<std::string> items;
    std::string item;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '\\' && i + 1 < value.size()) {
            // Other escapes are undone with the item, so an escaped backslash before ";" ends it.
            if (value[i + 1] != ';') item += '\\';
            item += value[++i];
        } else if (value[i] == ';') {
            // Each item is unescaped on its own, so "a\\;b" gives "a\" and "b", while "a\;b;c"
            // gives "a;b" and "c".
            items.push_back(unescaped(item));
            item.clear();
        } else {
            item += value[i];
        }
    }
    // The last item may go without its ";".
    if (!item.empty()) items.push_back(unescaped(item));
    return items;
}

std::optional<std::string> localized(const Group& group, std::string_view key, std::string_view locale) {
    // lang_COUNTRY.ENCODING@MODIFIER: the encoding plays no part.
    std::string_view modifier;
    // The modifier keeps its "@" and the country its "_", so variants are built by plain
    // appending: "sr_RS.UTF-8@latin" tries sr_RS@latin, sr_RS, sr@latin, then sr.
    if (std::size_t at = locale.find('@'); at != std::string_view::npos) {
        modifier = locale.substr(at);
        locale = locale.substr(0, at);
    }
    if (std::size_t dot = locale.find('.'); dot != std::string_view::npos) locale = locale.substr(0, dot);
    std::string_view lang = locale.substr(0, locale.find('_'));
    std::string_view country = locale.size() > lang.size() ? locale.substr(lang.size()) : std::string_view();

    std::vector<std::string> tries;
    // An empty language, "C" or "POSIX" (also "C.UTF-8" once the encoding is gone) tries no
    // variants, only the plain key.
    if (!lang.empty() && locale != "C" && locale != "POSIX") {
        if (!country.empty() && !modifier.empty())
            tries.push_back(std::string(lang).append(country).append(modifier));
        if (!country.empty()) tries.push_back(std::string(lang).append(country));
        if (!modifier.empty()) tries.push_back(std::string(lang).append(modifier));
        tries.emplace_back(lang);
    }
    for (const std::string& variant : tries) {
        auto it = group.find(std::string(key) + "[" + variant + "]");
        if (it != group.end()) return unescaped(it->second);
    }
    auto it = group.find(key);
    if (it == group.end()) return std::nullopt;
    return unescaped(it->second);
}

} // namespace sorrelwick::DesktopEntry
