// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/desktop/XdgHelpPageOpener.h"

#include "core/Log.h"
#include "platform/linux/process/Spawn.h"

namespace sorrelwick {

bool XdgHelpPageOpener::open(const std::string& url) {
    // A leading dash would be read as an option.
    if (url.empty() || url.front() == '-') return false;
    auto program = Spawn::findExecutable(program_);
    if (!program || !Spawn::detached({*program, url})) {
        Log::warning("cannot start " + program_ + " to show " + url);
        return false;
    }
    return true;
}

} // namespace sorrelwick
