// SPDX-License-Identifier: GPL-3.0-or-later
#include "actions/Permissions.h"

#include "actions/Unavailable.h"
#include "core/Scheduler.h"

#include <algorithm>
#include <cctype>

namespace sorrelwick {

namespace {

/// A scheme ("file:", "https:") followed by something, with no spaces or control characters.
bool parsesAsURL(const std::string& link) {
    auto colon = link.find(':');
    // Rejects an empty scheme (":x"), text with no colon, and text with nothing after the colon
    // ("https:").
    if (colon == 0 || colon == std::string::npos || colon + 1 == link.size()) return false;
    // The scheme must start with a letter; its other characters may be letters, digits, '+', '-'
    // or '.'.
    if (!std::isalpha(static_cast<unsigned char>(link[0]))) return false;
    for (std::size_t i = 1; i < colon; ++i) {
        auto c = static_cast<unsigned char>(link[i]);
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return false;
    }
    // Any byte at or below 0x20 (space and control characters) or 0x7f fails anywhere in the link;
    // bytes above 0x7f pass.
    return std::none_of(link.begin(), link.end(), [](char c) {
        auto u = static_cast<unsigned char>(c);
        return u <= 0x20 || u == 0x7f;
    });
}

} // namespace

bool Permissions::accessibilityGranted() {
    // Passing false asks without prompting the user. The answer and the time it was asked are both
    // kept.
    granted_ = trust_.isProcessTrusted(false);
    known_ = true;
    askedAt_ = Scheduler::main().uptime();
    return granted_;
}

bool Permissions::keptAccessibility() {
    const double now = Scheduler::main().uptime();
    // For example, with `askedAt_` at 100, a call at 129 returns the kept answer and a call at 130
    // asks again. An uptime earlier than `askedAt_` also asks again.
    if (!known_ || now - askedAt_ >= keptFor || now < askedAt_) return accessibilityGranted();
    return granted_;
}

void Permissions::forget() {
    known_ = false;
}

void Permissions::requestAccessibility() {
    // Cleared first so that the next kept read asks again once the user may have granted access.
    known_ = false;
    // Passing true lets the system prompt the user; the answer is ignored here.
    trust_.isProcessTrusted(true);
    openAccessibilitySettings();
}

void Permissions::openAccessibilitySettings() {
    auto link = trust_.settingsLink();
    // A missing link, or one that does not parse, opens nothing.
    if (link && parsesAsURL(*link)) opener_.open(*link);
}

template <>
Permissions& Shared<Permissions>::fallback() {
    static Permissions none(Unavailable::trust(), Unavailable::opener());
    return none;
}

} // namespace sorrelwick
