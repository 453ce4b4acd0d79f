// SPDX-License-Identifier: GPL-3.0-or-later
#include "actions/URL.h"
#include "actions/SystemActions.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace sorrelwick;

TEST(URL, ParsesHostsStrictly) {
    struct Case {
        std::string text;
        bool parses;
        std::optional<std::string> host = std::nullopt;
        std::optional<std::uint16_t> port = std::nullopt;
    };
    const std::vector<Case> cases = {
        {"https://example.com", true, "example.com"},
        {"https://Example.COM/path?q=1#frag", true, "Example.COM"},
        {"http://user:pass@host.example:8080/x", true, "host.example", 8080},
        {"http://user@host", true, "host"},
        {"http://host:", true, "host"},
        {"http://host:0", true, "host", 0},
        {"http://host:65535", true, "host", 65535},
        {"http://[::1]", true, "::1"},
        {"http://[::1]:8080/", true, "::1", 8080},
        {"http://[2001:db8:0:0:0:0:2:1]", true, "2001:db8:0:0:0:0:2:1"},
        {"http://[::ffff:192.0.2.1]", true, "::ffff:192.0.2.1"},
        {"http://[fe80::]", true, "fe80::"},
        {"http://192.168.0.1:3000", true, "192.168.0.1", 3000},
        {"https://bücher.de/straße", true, "bücher.de"},
        {"https://a.b/%20x", true, "a.b"},
        {"https://host?x", true, "host"},
        {"https://host#x", true, "host"},
        {"svn+ssh://host/repo", true, "host"},
        {"https://", true},
        {"https:///path", true},
        {"https://user@", true},
        {"https://:80", true, std::nullopt, 80},
        {"file:///tmp/x", true},
        {"mailto:someone@example.com", true},
        // Unparsable.
        {"", false},
        {"example.com", false},
        {"://host", false},
        {"1http://host", false},
        {"ht tp://host", false},
        {"https://my site.com", false},
        {"https://host/a b", false},
        {"https://host\n", false},
        {"https://ho\tst", false},
        {"https://host/<script>", false},
        {"https://host/\"q\"", false},
        {"https://host/a\\b", false},
        {"https://host/{x}", false},
        {"https://host/%", false},
        {"https://host/%2", false},
        {"https://host/%zz", false},
        {"https://host#a#b", false},
        {"https://host/[x]", false},
        {"https://host:65536", false},
        {"https://host:123456", false},
        {"https://host:8o", false},
        {"https://host:-1", false},
        {"https://a@b@c", false},
        {"https://ho^st", false},
        {"http://[::1", false},
        {"http://[::1]x", false},
        {"http://[example.com]", false},
        {"http://[1:2:3:4:5:6:7:8:9]", false},
        {"http://[1::2::3]", false},
        {"http://[12345::]", false},
        {"http://[::1.2.3.256]", false},
        {"http://[1:2:3:4:5:6:7]", false},
        {"http://[:1]", false},
        {"http://[1:]", false},
        {"http://::1/", false},
        {std::string("https://host/\x80"), false},
        {std::string("https://ho\xC3st"), false},
        {std::string("https://host/\xC2\x85"), false}, // a C1 control
        {std::string("https://host\0x", 14), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::optional<URL> url = URL::parse(c.text);
        ASSERT_EQ(url.has_value(), c.parses);
        if (!url) continue;
        EXPECT_EQ(url->host(), c.host);
        EXPECT_EQ(url->port(), c.port);
        EXPECT_EQ(url->text(), c.text);
    }
    EXPECT_EQ(URL::parse("svn+ssh://h")->scheme(), "svn+ssh");
}

TEST(SystemActions, NormalizedURL) {
    struct Case {
        std::string typed;
        std::string normalized;
    };
    const std::vector<Case> cases = {
        {"", "https://"},
        {"example.com", "https://example.com"},
        {"  example.com\t", "https://example.com"},
        {"\u00A0\u2000\u2003\u200A\u202F\u205F\u3000\u1680example.com\u00A0\u3000", "https://example.com"},
        {"   ", "https://"},
        {"http://x.org", "http://x.org"},
        {"  ftp://x.org  ", "ftp://x.org"},
        {"see http://x.org", "see http://x.org"},
        {"a://", "a://"},
        {"example.com\n", "https://example.com\n"},
        {"\nexample.com", "https://\nexample.com"},
        {" \r\n", "https://\r\n"},
        {"exa mple.com", "https://exa mple.com"},
        {"\u200Bexample.com", "https://\u200Bexample.com"}, // zero-width space is not a space separator
        {"example.com/\u00E9", "https://example.com/\u00E9"},
        {"x:/y", "https://x:/y"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(SystemActions::normalizedURL(c.typed), c.normalized);
    }
}
