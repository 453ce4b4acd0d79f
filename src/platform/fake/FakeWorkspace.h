// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Workspace.h"

#include <set>

namespace sorrelwick {

/// A desktop made of the files, screens and frontmost application a test sets; records what it
/// was asked to open.
class FakeWorkspace final : public Workspace {
public:
    bool fileExists(const std::string& path) override {
        checkedPaths.push_back(path);
        return files.count(path) > 0;
    }
    void openApplication(const std::string& path) override { openedApps.push_back(path); }
    bool openURL(const std::string& url) override {
        openedURLs.push_back(url);
        return acceptsURLs;
    }
    std::vector<ScreenInfo> screens() override { return screenList; }
    std::optional<ScreenInfo> mainScreen() override { return main; }
    std::optional<std::int64_t> frontmostApplication() override { return frontmost; }

    std::set<std::string> files;
    bool acceptsURLs = true;
    std::vector<ScreenInfo> screenList;
    std::optional<ScreenInfo> main;
    std::optional<std::int64_t> frontmost;

    std::vector<std::string> checkedPaths;
    std::vector<std::string> openedApps;
    std::vector<std::string> openedURLs;
};

} // namespace sorrelwick
