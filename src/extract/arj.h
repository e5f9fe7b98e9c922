// The ARJ reader: ARJ files and the volumes of a multi-volume set ("A01", "A02", ...), and
// ARJ archives inside programs through sfx_table. Walks the main header and the file headers,
// skipping each member's compressed data; takes the archive's and the members' comments.
#pragma once

#include <cstdint>
#include <string_view>

#include "extract/archive_driver.h"
#include "extract/member_sink.h"

namespace extract {

// The archive from the file's position on (its main header). With only_comments the archive
// comment only.
ParseResult parse_arj(MemberFile& file, MemberSink& sink, const ParseOptions& options);

// Whether a file of this name is an ARJ archive or volume by its extension.
bool is_arj_extension(std::string_view file_name);

constexpr std::string_view ARJ_CORRUPTED = " is corrupted or not an ARJ archive\n";

// The extractor of the "A??" entry: EXTRACT_NOT_MINE at once, without a question, unless the
// extension is "ARJ" or "A" and two digits. And the ARJ entry of sfx_table: the archive
// searched for in a program (sfx.h).
extern const ArchiveFormat ARJ_FORMAT;
extern const ArchiveFormat ARJ_IN_PROGRAM;
inline constexpr auto& arjadd = extract_with<ARJ_FORMAT>;
inline constexpr auto& arjsfx = extract_with<ARJ_IN_PROGRAM>;

}  // namespace extract
