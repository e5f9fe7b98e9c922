// The database file (by default DISKLORE.DIR): the whole catalog, kept from one run to the
// next and shared with the utilities. The cataloguer reads and writes the standard variant
// only; the extended variant (magic "ZUDAVAZE", counts and record numbers widened to 32 bits)
// is written by the merging utility for very large databases and refused here.
//
// Standard variant, byte by byte. Numbers are little-endian. A "line" is its bytes (any byte
// but LF, no escaping) followed by one LF (0x0A); an empty line is read as no text.
//
//   Header
//     magic            line    "DISKLORE"                        at most 8 characters
//     version          line    "5.33"; a first character '1'     at most 6 characters
//                              marks a release-1 file
//     disk count       u16     nv
//     subdir count     u16     ns, the root entry included (so at least 1)
//     file count       u16     nf
//
//   Disk record, nv times in disk-number order, 26 bytes
//     +0   volume          11 bytes   blank-padded name, no terminator
//     +11  total_bytes     u32
//     +15  free_bytes      u32
//     +19  file_count      u16
//     +21  subdir_count    u16
//     +23  date_indexed    u16        DOS packed date
//     +25  bootable        1 byte     'Y', 'N' or '?'
//
//   Subdirectory record, ns times in number order, entry 0 ("Root", disk 0) first
//     disk             u16
//     path             line    "\DOCS\OLD"                       at most 254 characters
//
//   File record, nf times in file-number order: 25 fixed bytes, then the texts
//     +0   name            9 bytes    NUL-terminated; bytes after the NUL are not significant
//     +9   ext             4 bytes    NUL-terminated; likewise
//     +13  date            u16        DOS packed date
//     +15  time            u16        DOS packed time
//     +17  size            u32
//     +21  disk            u16        bit 15 (MEMBER_BIT): an archive member
//     +23  parent          u16        subdirectory number; a member: its archive's file number
//     +25  comment marker  1 byte     'C' then a line (at most 1023 characters), or ' '
//          category marker 1 byte     'C' then a line (at most 254 characters), or ' ';
//                                     absent in release-1 files
//
// A reader takes any marker other than 'C' for no text, and the byte 0xFF, like the end of
// the file, for damage. Files written here never hold a longer line than a reader takes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "catalog/catalog.h"

namespace dbfile {

constexpr std::string_view MAGIC = "DISKLORE";
constexpr std::string_view EXTENDED_MAGIC = "ZUDAVAZE";

constexpr std::size_t DISK_RECORD_BYTES = 26;
constexpr std::size_t FILE_FIXED_BYTES = 25;
constexpr std::size_t COUNT_BYTES = 2;

// Longest texts of each kind of line.
constexpr std::size_t MAGIC_LENGTH = 8;
constexpr std::size_t VERSION_LENGTH = 6;
constexpr std::size_t PATH_LENGTH = 254;
constexpr std::size_t CATEGORY_LENGTH = 254;
constexpr std::size_t COMMENT_LENGTH = 1023;

constexpr char TEXT_MARKER = 'C';
constexpr char NO_TEXT_MARKER = ' ';
// What the DOS byte reader returned at the end of the file; a marker of this value is damage.
constexpr int DAMAGED_MARKER = 0xFF;

// Offsets in the disk record.
constexpr std::size_t DISK_VOLUME = 0;
constexpr std::size_t DISK_TOTAL_BYTES = 11;
constexpr std::size_t DISK_FREE_BYTES = 15;
constexpr std::size_t DISK_FILE_COUNT = 19;
constexpr std::size_t DISK_SUBDIR_COUNT = 21;
constexpr std::size_t DISK_DATE_INDEXED = 23;
constexpr std::size_t DISK_BOOTABLE = 25;

// Offsets in the fixed part of the file record.
constexpr std::size_t FILE_NAME = 0;
constexpr std::size_t FILE_EXT = 9;
constexpr std::size_t FILE_DATE = 13;
constexpr std::size_t FILE_TIME = 15;
constexpr std::size_t FILE_SIZE = 17;
constexpr std::size_t FILE_DISK = 21;
constexpr std::size_t FILE_PARENT = 23;

// The fixed parts, field by field. The name and extension bytes travel as they are, the
// bytes after their terminators included, so a file loaded and saved again comes out the
// same; decoding puts a terminator into the last byte of a field that has none, so that a
// damaged file cannot leave a name unterminated in memory.
void encode_disk(const catalog::DiskRecord& disk, uint8_t (&out)[DISK_RECORD_BYTES]);
void decode_disk(const uint8_t (&in)[DISK_RECORD_BYTES], catalog::DiskRecord& disk);
void encode_file_fixed(const catalog::FileRecord& file, uint8_t (&out)[FILE_FIXED_BYTES]);
void decode_file_fixed(const uint8_t (&in)[FILE_FIXED_BYTES], catalog::FileRecord& file);

}  // namespace dbfile
