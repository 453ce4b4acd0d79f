// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sorrelwick {

/// A strictly parsed absolute URL: scheme ":" ["//" authority] path ["?" query] ["#" fragment].
/// Only the parts the app reads are kept. Text with a character a URL may not hold (a blank, a
/// control character, "<", "\"", an unpaired "[", a bad "%" escape, malformed UTF-8, ...) does not
/// parse; non-ASCII letters in well-formed UTF-8 are accepted, as browsers and openers take them.
class URL {
public:
    static std::optional<URL> parse(std::string_view text);

    const std::string& text() const { return text_; }
    const std::string& scheme() const { return scheme_; }
    /// The host as written (an IPv6 literal without its brackets); none when the URL has no
    /// authority or an empty host.
    const std::optional<std::string>& host() const { return host_; }
    const std::optional<std::uint16_t>& port() const { return port_; }

private:
    URL() = default;
    std::string text_;
    std::string scheme_;
    std::optional<std::string> host_;
    std::optional<std::uint16_t> port_;
};

} // namespace sorrelwick
