// DOS wildcard matching: the one wildcard test of the system.
#pragma once

#include <optional>
#include <string_view>

namespace common {

// The wildcard test. No pattern or no text never matches. A pattern of '*' and more is a
// substring test of the rest (taken literally) in the upper-cased text. Otherwise position by
// position against the upper-cased text: '?' takes any one character or the end of the text,
// '*' accepts whatever follows, and both ending together matches. Patterns are compared as
// stored, so they are kept in upper case.
bool match_pattern(std::optional<std::string_view> pattern, std::optional<std::string_view> text);

}  // namespace common
