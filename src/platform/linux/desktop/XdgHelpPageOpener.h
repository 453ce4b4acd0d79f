// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/HelpPageOpener.h"

namespace sorrelwick {

/// Shows a page with the desktop's opener ("xdg-open"), started directly (no shell) and not
/// waited for.
class XdgHelpPageOpener final : public HelpPageOpener {
public:
    explicit XdgHelpPageOpener(std::string program = "xdg-open") : program_(std::move(program)) {}

    bool open(const std::string& url) override;

private:
    std::string program_;
};

} // namespace sorrelwick
