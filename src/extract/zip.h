// The ZIP reader: lists a ZIP archive's members from its central directory, found through the
// end-of-central-directory record near the end of the file, so that whatever precedes the
// archive (the code of a self-extracting program) does not matter. Archives whose central
// directory starts on the previous disk of a spanned set are read after the user has changed
// disks. Member comments and the archive comment become comments when wanted.
#pragma once

#include <cstdint>
#include <string_view>

#include "extract/archive_driver.h"
#include "extract/member_sink.h"

namespace extract {

// The parser of "ZIP" files and of programs ("EXE", through sfx_table). With only_comments no
// member records, the archive comment still. not_mine, silently, for a file without an end
// record unless its extension begins with "Z".
ParseResult parse_zip(MemberFile& file, MemberSink& sink, const ParseOptions& options);

// The message that follows the path and name of a file that is not a good ZIP archive.
constexpr std::string_view ZIP_CORRUPTED =
    " is corrupted, continued on another disk or not a ZIP archive\n";

// How the end record is searched for: blocks of this size, read backwards from the end of
// the file, each this much earlier than the one before (so they overlap by 4 bytes), at
// most this many of them. An end record whose comment pushes it further back is not found.
constexpr uint32_t ZIP_SEARCH_BLOCK = 512;
constexpr uint32_t ZIP_SEARCH_STEP = 508;
constexpr int ZIP_SEARCH_BLOCKS = 8;

extern const ArchiveFormat ZIP_FORMAT;
inline constexpr auto& zipadd = extract_with<ZIP_FORMAT>;

}  // namespace extract
