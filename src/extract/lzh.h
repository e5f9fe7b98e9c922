// The LZH reader (LZH and LZS files, and LHA archives inside programs through sfx_table):
// walks the member headers of levels 0, 1 and 2, skipping each member's compressed data.
// Also the conversions of a Unix time and of a day count into DOS dates, which the ARJ and
// LBR readers share.
#pragma once

#include <cstdint>
#include <string_view>

#include "extract/archive_driver.h"
#include "extract/member_sink.h"

namespace extract {

// The headers from the file's position on; unknown_header for a level past 2. On or off
// only: no comments.
ParseResult parse_lzh(MemberFile& file, MemberSink& sink, const ParseOptions& options);

constexpr std::string_view LZH_CORRUPTED = " is corrupted or not an LZH archive\n";
constexpr std::string_view LZH_UNKNOWN_LEVEL =
    " header format not recognized or not an LZH archive\n";

// LZH and LZS files, and the LZH entry of sfx_table: the archive searched for in a program
// (sfx.h).
extern const ArchiveFormat LZH_FORMAT;
extern const ArchiveFormat LZH_IN_PROGRAM;
inline constexpr auto& lzhadd = extract_with<LZH_FORMAT>;
inline constexpr auto& lzhsfx = extract_with<LZH_IN_PROGRAM>;

// 1 January 1980 00:00:00 universal time, the first moment a DOS date can hold.
constexpr uint32_t DOS_EPOCH_UNIX = 315532800;

// Days since 1 January 1970 (0 that day) as a DOS date; days before 1980 give 1 January 1980.
uint16_t dos_date_of_days(int64_t days);
// A Unix time as universal time, raised to 1 January 1980 when earlier.
void dos_stamp_of_unix_time(uint32_t seconds, uint16_t& date, uint16_t& time);

}  // namespace extract
