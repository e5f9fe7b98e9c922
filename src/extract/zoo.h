// The ZOO reader: follows the chain of directory entries from the archive header, leaving
// out deleted entries; takes the archive's and the entries' comments.
#pragma once

#include <cstdint>
#include <string_view>

namespace extract {

// The setting is 1, or 2 for "Only comments" (the archive comment only). Returns an
// ExtractResult.
int zooadd(std::string_view search_spec, std::string_view file_name, uint16_t setting);

constexpr std::string_view ZOO_CORRUPTED = " is corrupted or not a ZOO archive\n";

}  // namespace extract
