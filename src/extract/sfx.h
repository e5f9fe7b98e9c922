// Archives inside self-extracting programs ("EXE" files, offered to sfx_table in its order).
//
// ZIP needs no search of its own: its parser finds the end record near the end of the file and
// counts the central directory back from it, so the program in front does not matter, and it
// answers not_mine silently for a file whose extension does not begin with "Z". zipadd is
// sfx_table's ZIP entry as it stands.
//
// ARJ and LZH archives are found by a forward search from the start of the program, up to a
// limit (the `find` of their ArchiveFormat for programs); after the question and the opening,
// no archive found is not_mine without a message, else the format's parser takes the open file
// from where the archive begins.
#pragma once

#include <cstdint>
#include <string_view>

#include "extract/member_file.h"

namespace extract {

// ARJ: the bytes 0x60 0xEA at a position below min(file length - 2, ARJ_SEARCH_LIMIT),
// followed by a basic header size of at most ARJ_MAX_BASIC_HEADER and that many bytes whose
// CRC-32 equals the 32-bit value stored after them.
constexpr uint64_t ARJ_SEARCH_LIMIT = 25000;
constexpr uint16_t ARJ_MAX_BASIC_HEADER = 2600;
// LZH: "-lh?-" with its first '-' below min(file length - 5, LZH_SEARCH_LIMIT); the header
// begins two bytes before it (its size and checksum bytes).
constexpr uint64_t LZH_SEARCH_LIMIT = 4000;

// Where an archive of the format begins in the program, or false when none begins below the
// format's limit. The file's position is left anywhere.
bool find_arj_in_program(MemberFile& file, uint64_t& start);
bool find_lzh_in_program(MemberFile& file, uint64_t& start);

}  // namespace extract
