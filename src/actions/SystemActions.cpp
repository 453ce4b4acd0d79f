#include "actions/SystemActions.h"

namespace sorrelwick {
namespace {

constexpr std::string_view blanks[] = {
    " ",      "\t",     "\u00A0", "\u1680", "\u2000", "\u2001", "\u2002", "\u2003", "\u2004",
    "\u2005", "\u2006", "\u2007", "\u2008", "\u2009", "\u200A", "\u202F", "\u205F", "\u3000",
};

/// The length of the blank (tab or space separator) that `text` starts or ends with, or 0.
std::size_t blankAt(std::string_view text, bool atEnd) {
    for (std::string_view blank : blanks)
        if (atEnd ? text.ends_with(blank) : text.starts_with(blank)) return blank.size();
    return 0;
}

} // namespace

std::string SystemActions::normalizedURL(std::string_view text) {
    // Tabs and the space separators only: a line break inside the text is the user's and is kept.
    while (std::size_t n = blankAt(text, false))
        text.remove_prefix(n);
    while (std::size_t n = blankAt(text, true))
        text.remove_suffix(n);
    if (text.find("://") != std::string_view::npos) return std::string(text);
    return "https://" + std::string(text);
}

} // namespace sorrelwick
