// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/AccessibilityTrust.h"
#include "platform/HelpPageOpener.h"

#include <vector>

namespace sorrelwick {

/// Trust a test grants or withholds, recording whether the user was to be asked.
class FakeAccessibilityTrust final : public AccessibilityTrust {
public:
    bool trusted = false;
    std::optional<std::string> link = std::string("file:///usr/share/sorrelwick/help/permissions.html");
    std::vector<bool> queries; // the prompt argument of every query

    bool isProcessTrusted(bool prompt) override {
        queries.push_back(prompt);
        return trusted;
    }
    std::optional<std::string> settingsLink() override { return link; }
};

} // namespace sorrelwick
