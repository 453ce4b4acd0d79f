// SPDX-License-Identifier: GPL-3.0-or-later
#include "actions/URL.h"

#include <algorithm>
#include <cstdint>

namespace sorrelwick {
namespace {

// These classifiers are ASCII-only, so the result never depends on the process locale as the
// <cctype> ones can.
bool isAlpha(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
bool isHex(char c) {
    return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
bool isUnreserved(char c) {
    return isAlpha(c) || isDigit(c) || c == '-' || c == '.' || c == '_' || c == '~';
}
bool isSubDelim(char c) {
    return std::string_view("!$&'()*+,;=").find(c) != std::string_view::npos;
}

/// Length of the well-formed non-ASCII UTF-8 sequence at the front of `s`, or 0.
std::size_t utf8Length(std::string_view s) {
    // The lead byte sets the length, min rejects overlong forms, and surrogates and values past
    // 0x10FFFF fail. ASCII bytes also return 0, since no branch matches them.
    auto b = [&](std::size_t i) { return static_cast<std::uint8_t>(s[i]); };
    std::size_t n;
    std::uint32_t cp;
    std::uint32_t min;
    if ((b(0) & 0xE0) == 0xC0) {
        n = 2, cp = b(0) & 0x1F, min = 0x80;
    } else if ((b(0) & 0xF0) == 0xE0) {
        n = 3, cp = b(0) & 0x0F, min = 0x800;
    } else if ((b(0) & 0xF8) == 0xF0) {
        n = 4, cp = b(0) & 0x07, min = 0x10000;
    } else {
        return 0;
    }
    if (s.size() < n) return 0;
    for (std::size_t i = 1; i < n; ++i) {
        if ((b(i) & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (b(i) & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    // C1 controls are as unwelcome as the ASCII ones.
    if (cp >= 0x80 && cp <= 0x9F) return 0;
    return n;
}

/// True when every character of `s` is allowed by `allowed`, a "%" escape or non-ASCII UTF-8.
template <class Allowed>
bool consistsOf(std::string_view s, Allowed allowed) {
    // A '%' needs two hex digits after it, so '%4' at the end or '%G1' fails. Non-ASCII bytes must
    // form a whole well-formed sequence. An empty string passes.
    std::size_t i = 0;
    while (i < s.size()) {
        char c = s[i];
        if (c == '%') {
            if (i + 2 >= s.size()) return false;
            if (!isHex(s[i + 1]) || !isHex(s[i + 2])) return false;
            i += 3;
        } else if (static_cast<unsigned char>(c) >= 0x80) {
            std::size_t n = utf8Length(s.substr(i));
            if (n == 0) return false;
            i += n;
        } else if (allowed(c)) {
            ++i;
        } else {
            return false;
        }
    }
    return true;
}

bool isIPv4(std::string_view s) {
    int parts = 0;
    while (true) {
        std::size_t n = 0;
        while (n < s.size() && isDigit(s[n]))
            ++n;
        if (n == 0 || n > 3 || (n > 1 && s[0] == '0')) return false;
        int value = 0;
        for (std::size_t i = 0; i < n; ++i)
            value = value * 10 + (s[i] - '0');
        if (value > 255) return false;
        ++parts;
        s.remove_prefix(n);
        if (s.empty()) return parts == 4;
        if (s[0] != '.' || parts == 4) return false;
        s.remove_prefix(1);
    }
}

// Counts hex groups of one to four digits. One '::' may stand for missing groups, so '::' alone
// and 'fe80::1' pass, while 'fe80::1::2' fails.
bool isIPv6(std::string_view s) {
    int groups = 0;
    bool elided = false;
    if (s.starts_with("::")) {
        elided = true;
        s.remove_prefix(2);
        if (s.empty()) return true;
    }
    while (true) {
        std::size_t n = 0;
        while (n < s.size() && isHex(s[n]))
            ++n;
        if (n < s.size() && s[n] == '.') {
            // A trailing dotted IPv4 address counts as two groups.
            if (!isIPv4(s)) return false;
            groups += 2;
            break;
        }
        if (n == 0 || n > 4) return false;
        ++groups;
        s.remove_prefix(n);
        if (s.empty()) break;
        if (s[0] != ':') return false;
        s.remove_prefix(1);
        // A colon right after another marks the elision. A lone trailing colon, as in '1:', fails,
        // while '1::' ends the address.
        if (!s.empty() && s[0] == ':') {
            if (elided) return false;
            elided = true;
            s.remove_prefix(1);
            if (s.empty()) break;
        } else if (s.empty()) {
            return false;
        }
    }
    // With an elision at least one group is implied, so at most seven may be written; without one,
    // all eight must be.
    return elided ? groups <= 7 : groups == 8;
}

} // namespace

std::optional<URL> URL::parse(std::string_view text) {
    URL url;
    // The whole input is kept as given; everything below only validates it and extracts parts.
    url.text_ = std::string(text);

    std::size_t colon = text.find(':');
    if (colon == std::string_view::npos || colon == 0 || !isAlpha(text[0])) return std::nullopt;
    std::string_view scheme = text.substr(0, colon);
    if (!std::all_of(scheme.begin(), scheme.end(),
                     [](char c) { return isAlpha(c) || isDigit(c) || c == '+' || c == '-' || c == '.'; }))
        return std::nullopt;
    url.scheme_ = std::string(scheme);
    std::string_view rest = text.substr(colon + 1);

    // Only a '//' after the scheme brings an authority. Without it, as in 'mailto:', the rest is
    // checked as a path and host and port stay unset.
    if (rest.starts_with("//")) {
        rest.remove_prefix(2);
        std::size_t end = rest.find_first_of("/?#");
        std::string_view authority = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end);

        // The first '@' ends the userinfo, so a later '@' stays in the host and fails its
        // character check.
        std::size_t at = authority.find('@');
        if (at != std::string_view::npos) {
            std::string_view userinfo = authority.substr(0, at);
            authority.remove_prefix(at + 1);
            if (!consistsOf(userinfo, [](char c) { return isUnreserved(c) || isSubDelim(c) || c == ':'; }))
                return std::nullopt;
        }

        std::string_view host;
        std::string_view port;
        bool hasPort = false;
        // A bracketed host must be an IPv6 literal, and only ':port' may follow the closing
        // bracket.
        if (authority.starts_with('[')) {
            std::size_t close = authority.find(']');
            if (close == std::string_view::npos) return std::nullopt;
            host = authority.substr(1, close - 1);
            if (!isIPv6(host)) return std::nullopt;
            std::string_view after = authority.substr(close + 1);
            if (!after.empty()) {
                if (after[0] != ':') return std::nullopt;
                hasPort = true;
                port = after.substr(1);
            }
        } else {
            // The last colon splits off the port; without a colon the whole authority is the host.
            std::size_t portColon = authority.rfind(':');
            host = authority.substr(0, portColon);
            if (portColon != std::string_view::npos) {
                hasPort = true;
                port = authority.substr(portColon + 1);
            }
            if (!consistsOf(host, [](char c) { return isUnreserved(c) || isSubDelim(c); }))
                return std::nullopt;
        }
        // An empty port is allowed and means the scheme's default.
        if (hasPort && !port.empty()) {
            // Five digits at most keeps the sum from overflowing; '65536' passes this test but
            // fails the range check.
            if (port.size() > 5 || !std::all_of(port.begin(), port.end(), isDigit)) return std::nullopt;
            unsigned value = 0;
            for (char c : port)
                value = value * 10 + static_cast<unsigned>(c - '0');
            if (value > 65535) return std::nullopt;
            url.port_ = static_cast<std::uint16_t>(value);
        }
        if (!host.empty()) url.host_ = std::string(host);
    }

    // Path, query and fragment: one "#" at most, no brackets outside the host.
    std::size_t hash = rest.find('#');
    // Only the first '#' splits. A second one lands in the fragment, where pchar rejects it, and
    // brackets fail everywhere here.
    std::string_view beforeFragment = rest.substr(0, hash);
    std::string_view fragment = hash == std::string_view::npos ? std::string_view() : rest.substr(hash + 1);
    auto pchar = [](char c) {
        return isUnreserved(c) || isSubDelim(c) || c == ':' || c == '@' || c == '/' || c == '?';
    };
    if (!consistsOf(beforeFragment, pchar) || !consistsOf(fragment, pchar)) return std::nullopt;
    return url;
}

} // namespace sorrelwick
