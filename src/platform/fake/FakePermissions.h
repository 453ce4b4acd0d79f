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

/// Records the pages it was asked to show.
class FakeHelpPageOpener final : public HelpPageOpener {
public:
    bool succeeds = true;
    std::vector<std::string> opened;

    bool open(const std::string& url) override {
        opened.push_back(url);
        return succeeds;
    }
};

} // namespace sorrelwick
