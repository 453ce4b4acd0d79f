// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/HelpPageOpener.h"

#include <string>
#include <vector>

namespace sorrelwick {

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
