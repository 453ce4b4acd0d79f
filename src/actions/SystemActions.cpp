#include "actions/SystemActions.h"

namespace sorrelwick {

std::string SystemActions::normalizedURL(std::string_view text) {
    // Whitespace without line breaks: a line break inside the text is the user's and is kept.
    auto isBlank = [](unsigned char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && isBlank(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    if (text.find("://") != std::string_view::npos) return std::string(text);
    return "https://" + std::string(text);
}

} // namespace sorrelwick
