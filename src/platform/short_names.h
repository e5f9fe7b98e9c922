// Short names for long ones, as DOS would show the files of a host directory (and of any
// volume whose names are long: Joliet, Rock Ridge).
//
// The rule. Each long name has a list of candidates, all made from the name alone:
//   - its plain name: the name upper-cased in the PC code page, when every character has a
//     CP437 form and the result is a valid 8.3 name (readme.txt and café.txt give README.TXT
//     and CAFÉ.TXT; 日本.txt has none);
//   - its aliases of levels 1 to 9: the first two DOS characters of its stem, four characters
//     (0-9, A-Z) of a hash of the whole long name and of the level (the level-1 hash is of the
//     name alone), "~" and the level, and the first three DOS characters of its last extension
//     ("file number 1.txt" gives FI7SCH~1.TXT at level 1).
// A name takes its first candidate that no other name of the directory has among its own
// candidates. So a short name belongs to one long name only: while a file is there, no other
// file can take its short name, whatever is added or removed. A short name may change (a
// name that differs from another only in case loses its plain name to an alias, and so does
// the other one); a comment recorded under the old name is then left behind, never carried to
// another file. Only when all the candidates of a name are claimed by others (practically
// never) does it get level 9's stem with a number from 10 up, in the byte order of the names.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The short names of one directory's long names (UTF-8, any order, repeats allowed): the
// result holds one name for each, in the same order, all different, each a valid upper-case
// 8.3 name in the PC code page.
std::vector<std::string> dos_short_names(const std::vector<std::string>& long_names);

// The long name in the PC code page, upper-cased as DOS upper-cases names; characters with no
// CP437 form (and bytes that are no UTF-8) become '_'.
std::string long_name_upper(std::string_view name);

// The long name in the PC code page when its short name loses more of it than its case (the
// long-name setting keeps it as a comment), else nothing.
std::optional<std::string> long_name_lost(std::string_view name, std::string_view short_name);

}  // namespace platform
