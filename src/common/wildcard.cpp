/*
 * Matches text against DOS wildcard patterns, upper-casing only the text, so a lower-case pattern
 * letter never equals a text character.
 */
#include "common/wildcard.h"

#include "common/text.h"

namespace common {

bool match_pattern(std::optional<std::string_view> pattern, std::optional<std::string_view> text) {
    if (!pattern || !text) return false;
    const std::string_view p = *pattern;
    const std::string_view t = *text;
    // A lone '*' fails the size test and falls through to the loop below, which accepts any text,
    // even an empty one.
    if (p.size() > 1 && p[0] == '*') {
        const std::string_view needle = p.substr(1);
        if (needle.size() > t.size()) return false;
        for (std::size_t at = 0; at + needle.size() <= t.size(); ++at) {
            std::size_t i = 0;
            while (i < needle.size() && upper_ascii(t[at + i]) == needle[i]) ++i;
            if (i == needle.size()) return true;
        }
        return false;
    }
    std::size_t ti = 0;
    for (char pc : p) {
        if (pc == '*') return true;
        if (pc == '?') {
            if (ti < t.size()) ++ti;  // '?' also takes the end of the text: AB? matches AB
            continue;
        }
        if (ti >= t.size() || upper_ascii(t[ti]) != pc) return false;
        ++ti;
    }
    // Text left over fails: ABC against ABCD ends with `ti` at 3 of 4.
    return ti == t.size();
}

}  // namespace common
