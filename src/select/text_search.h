// The reader of universal search strings: each typed string is kept with a leading '*', so
// that match_pattern treats it as a substring test of names, extensions, comments and
// categories.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace selection {

// Asks "Search string: " until an empty answer; the strings in the order typed, or none when
// the first answer is empty, when Esc is pressed (whatever was typed before is dropped) or
// when the list cannot grow.
std::optional<std::vector<std::string>> get_zip();

}  // namespace selection
