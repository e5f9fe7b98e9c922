// The ARJ reader: ARJ files and the volumes of a multi-volume set ("A01", "A02", ...), and
// ARJ archives inside programs through sfx_table. Walks the main header and the file headers,
// skipping each member's compressed data; takes the archive's and the members' comments.
#pragma once

#include <cstdint>
#include <string_view>

#include "extract/archive_members.h"

namespace extract {

// The extractor of the "A??" entry: EXTRACT_NOT_MINE at once, without a question, unless the
// extension is "ARJ" or "A" and two digits. The setting is 1, or 2 for "Only comments" (the
// archive comment only). Returns an ExtractResult.
int arjadd(std::string_view search_spec, std::string_view file_name, uint16_t setting);
// The ARJ entry of sfx_table: the archive searched for in a program (sfx.h).
int arjsfx(std::string_view search_spec, std::string_view file_name, uint16_t setting);
// The archive from the file's position on (its main header), the file opened by the caller
// (and closed by it).
int read_arj_archive(std::string_view search_spec, std::string_view file_name, uint16_t setting,
                     MemberFile& file);

// Whether a file of this name is an ARJ archive or volume by its extension.
bool is_arj_extension(std::string_view file_name);

constexpr std::string_view ARJ_CORRUPTED = " is corrupted or not an ARJ archive\n";

}  // namespace extract
