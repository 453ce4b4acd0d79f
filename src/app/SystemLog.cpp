/*
 * Writes one line and a line break to standard error in a single fwrite.
 */
#include "app/SystemLog.h"

#include <cstdio>
#include <string>

namespace sorrelwick {

void systemLog(std::string_view line) {
    std::string text(line);
    text += '\n';
    std::fwrite(text.data(), 1, text.size(), stderr);
}

} // namespace sorrelwick
