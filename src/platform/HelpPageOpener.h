// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace sorrelwick {

/// Shows a page (a URL) to the user with the desktop's viewer.
class HelpPageOpener {
public:
    virtual ~HelpPageOpener() = default;

    /// True when the viewer was started.
    virtual bool open(const std::string& url) = 0;
};

} // namespace sorrelwick
