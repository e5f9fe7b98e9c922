// DOS wildcard matching: the one wildcard test of the system.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "common/text.h"

namespace common {

// The wildcard test of a pattern and a text that are both there. A pattern of '*' and more is
// a substring test of the rest (taken literally) in the upper-cased text. Otherwise position by
// position against the upper-cased text: '?' takes any one character or the end of the text,
// '*' accepts whatever follows, and both ending together matches. Patterns are compared as
// stored, so they are kept in upper case. Inline: selections run it for every record.
inline bool match_present(std::string_view p, std::string_view t) {
    if (p.size() > 1 && p[0] == '*') {
        const std::string_view needle = p.substr(1);
        if (needle.size() > t.size()) return false;
        for (std::size_t at = 0; at + needle.size() <= t.size(); ++at) {
            std::size_t i = 0;
            while (i < needle.size() && dos_upper(t[at + i]) == needle[i]) ++i;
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
        if (ti >= t.size() || dos_upper(t[ti]) != pc) return false;
        ++ti;
    }
    return ti == t.size();
}

// The same where either may be missing: no pattern or no text never matches.
inline bool match_pattern(std::optional<std::string_view> pattern,
                          std::optional<std::string_view> text) {
    return pattern && text && match_present(*pattern, *text);
}

}  // namespace common
