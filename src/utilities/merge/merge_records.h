// The records of dkmerge's output: those of the first input as they are, then those of the
// second with their numbers shifted past the first's, each read in its input's variant and
// written in the output's. Nothing is held but the volume names.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "dbfile/database_codec.h"

namespace utilities {

struct MergeInput {
    // Just after the header; merge_subdirs_and_files reads it ahead to its end.
    std::FILE* stream = nullptr;
    dbfile::Header header;
    // Given to every record without a category; an empty text is written as 'C' and an empty
    // line, which readers take for none.
    std::optional<std::string> category;
};

// The 11 characters of a volume name and a NUL.
using VolumeName = std::array<char, 12>;

// Which input failed, when one did.
enum class MergeResult { OK, READ_ERROR_FIRST, READ_ERROR_SECOND, WRITE_ERROR };

// A standard output when every total stays below 16384, else an extended one.
dbfile::Variant merged_variant(const dbfile::Header& first, const dbfile::Header& second);

// The header with the totals, then every disk record of both inputs; their names go to
// `names` (in output order) when it is given.
MergeResult merge_header_and_disks(MergeInput (&inputs)[2], dbfile::Variant variant, std::FILE* out,
                                   std::vector<VolumeName>* names);

// The subdirectory and file records of both inputs, after merge_header_and_disks.
MergeResult merge_subdirs_and_files(MergeInput (&inputs)[2], dbfile::Variant variant,
                                    std::FILE* out);

// Sorts the names and gives each that occurs more than once, once. `overflowed` tells that
// the sort's range stack was full.
std::vector<std::string> duplicate_volumes(std::vector<VolumeName>& names, bool& overflowed);

}  // namespace utilities
