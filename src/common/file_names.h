// File names as the user types them: an optional drive ("C:"), a directory, a name and an
// extension, merged part by part so that a typed fragment such as ".BAK" or "B:\CAT\"
// borrows what it lacks from a fuller name.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace common {

// The four parts of a file name; an absent part is empty. Concatenated in order they give
// back the name they were split from.
struct FileNameParts {
    std::string drive;      // the first two characters when the second is ':'
    std::string directory;  // after the drive, up to and including the last '\' or '/'
    std::string name;       // after the directory, up to the first dot
    std::string extension;  // from that dot to the end, the dot included
};

// Splits a name into its parts. Nothing is truncated: the old 8.3 and 64-character limits
// would make a host path open the wrong file.
FileNameParts split_file_name(std::string_view file_name);

// Each part of the result comes from `parts` when present there, else from `base`.
// ".BAK" over "C:\DATA\DISKLORE.DIR" gives "C:\DATA\DISKLORE.BAK".
std::string merge_file_name(std::string_view parts, std::string_view base);

// The given name over the base (either alone when the other is missing), then the result
// over `default_name`, so every part still missing comes from the default. Used for the
// start-up names, environment variables and command-line arguments of every program.
std::string build_file_name(const std::optional<std::string>& given,
                            const std::optional<std::string>& base, std::string_view default_name);

}  // namespace common
