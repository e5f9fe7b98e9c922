// 4DOS/NDOS description files: a "DESCRIPT.ION" in a directory holds one line per described
// file, the file's name, a blank and the description. While a disk is indexed, each line that
// names a file just recorded (or the subdirectory whose ".ID" entry was just made) becomes
// that record's comment, when "Extract comments from 4DOS/NDOS description files" is on.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "catalog/record_numbers.h"

namespace indexing {

// Applies the description file of `directory` (a drive path ending in a backslash, read
// through the drive layer) to the records from `first` to the file count, archive members
// left out. When `first` is the file count, the record there is the uncounted ".ID" entry of
// the subdirectory `subdir_name` of `directory`, and only the line of that name counts.
// 0 when done (also when the setting is off or there is no file); 1 after "Out of memory
// while processing 4/NDOS descriptions", with indexing stopped.
int apply_descriptions(std::string_view directory, catalog::FileNumber first,
                       std::string_view subdir_name);

// The same for the bytes of a description file already read.
int apply_description_lines(const std::vector<uint8_t>& data, catalog::FileNumber first,
                            std::string_view subdir_name);

}  // namespace indexing
