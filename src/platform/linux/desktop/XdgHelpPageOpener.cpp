#include "platform/linux/desktop/XdgHelpPageOpener.h"

#include "platform/linux/process/Spawn.h"

#include <cstdio>

namespace sorrelwick {

bool XdgHelpPageOpener::open(const std::string& url) {
    // A leading dash would be read as an option.
    if (url.empty() || url.front() == '-') return false;
    auto program = Spawn::findExecutable(program_);
    if (!program || !Spawn::detached({*program, url})) {
        std::fprintf(stderr, "sorrelwick: cannot start %s to show %s\n", program_.c_str(), url.c_str());
        return false;
    }
    return true;
}

} // namespace sorrelwick
