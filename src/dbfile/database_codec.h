// The database file (by default DISKLORE.DIR) as bytes: its header, disk, subdirectory and file
// records, read and written one at a time on a byte stream. No screen, no questions, no
// program state: the cataloguer loads and saves its whole catalog through these, and the
// utilities stream files larger than memory through them.
//
// Two variants share one layout. The standard one (magic "DISKLORE") holds every count and
// record number in 16 bits; the extended one (magic "ZUDAVAZE") widens them to 32 bits, marked
// "u16|u32" below. Numbers are little-endian. A "line" is its bytes (any byte but LF, no
// escaping) followed by one LF (0x0A); an empty line is read as no text.
//
//   Header
//     magic            line      "DISKLORE" or "ZUDAVAZE"         at most 8 characters
//     version          line      "5.33"; a first character '1'    at most 6 characters
//                                marks a release-1 file
//     disk count       u16|u32   nv
//     subdir count     u16|u32   ns, the root entry included (so at least 1)
//     file count       u16|u32   nf
//
//   Disk record, nv times in disk-number order: 26 bytes standard, 28 extended
//     +0   volume          11 bytes   blank-padded name, no terminator
//     +11  total_bytes     u32
//     +15  free_bytes      u32
//     +19  file_count      u16|u32
//     then subdir_count u16, date_indexed u16 (DOS packed date), bootable 1 byte ('Y' 'N' '?')
//
//   Subdirectory record, ns times in number order, entry 0 ("Root", disk 0) first
//     disk             u16|u32
//     path             line      "\DOCS\OLD"                       at most 254 characters
//
//   File record, nf times in file-number order: 25 fixed bytes standard, 29 extended
//     +0   name            9 bytes    NUL-terminated; bytes after the NUL are not significant
//     +9   ext             4 bytes    NUL-terminated; likewise
//     +13  date            u16        DOS packed date
//     +15  time            u16        DOS packed time
//     +17  size            u32
//     +21  disk            u16|u32    the top bit (15 or 31) marks an archive member
//     then parent          u16|u32    subdirectory number; a member: its archive's file number
//     comment marker  1 byte     'C' then a line (at most 1023 characters), or ' '
//     category marker 1 byte     'C' then a line (at most 254 characters), or ' ';
//                                absent in release-1 files
//
// A reader takes any marker other than 'C' for no text, and the byte 0xFF, like the end of
// the file, for damage.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

namespace dbfile {

enum class Variant { STANDARD, EXTENDED };

constexpr std::string_view MAGIC = "DISKLORE";
constexpr std::string_view EXTENDED_MAGIC = "ZUDAVAZE";

// Longest texts of each kind of line, as readers bound them.
constexpr std::size_t MAGIC_LENGTH = 8;
constexpr std::size_t VERSION_LENGTH = 6;
constexpr std::size_t PATH_LENGTH = 254;
constexpr std::size_t CATEGORY_LENGTH = 254;
constexpr std::size_t COMMENT_LENGTH = 1023;

constexpr std::size_t VOLUME_BYTES = 11;
constexpr std::size_t NAME_BYTES = 9;
constexpr std::size_t EXT_BYTES = 4;

constexpr char TEXT_MARKER = 'C';
constexpr char NO_TEXT_MARKER = ' ';
// What the DOS byte reader returned at the end of the file; a marker of this value is damage.
constexpr int DAMAGED_MARKER = 0xFF;

// Bytes of a count or record number, and of the fixed records, in each variant.
constexpr std::size_t number_bytes(Variant v) {
    return v == Variant::EXTENDED ? 4 : 2;
}
constexpr std::size_t disk_record_bytes(Variant v) {
    return 24 + number_bytes(v);
}
constexpr std::size_t file_fixed_bytes(Variant v) {
    return 21 + 2 * number_bytes(v);
}
// The largest disk number a file record can carry beside its member flag.
constexpr uint32_t disk_number_limit(Variant v) {
    return v == Variant::EXTENDED ? 0x7FFFFFFFu : 0x7FFFu;
}

struct Header {
    Variant variant = Variant::STANDARD;
    std::string version;
    uint32_t disks = 0;
    uint32_t subdirs = 0;
    uint32_t files = 0;

    // Release-1 files have no category markers.
    bool release1() const { return !version.empty() && version[0] == '1'; }
};

// Where the three counts start: after the magic and version lines.
std::size_t counts_offset(Variant variant, std::string_view version);

struct DiskEntry {
    char volume[VOLUME_BYTES] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
    uint32_t total_bytes = 0;
    uint32_t free_bytes = 0;
    uint32_t file_count = 0;
    uint16_t subdir_count = 0;
    uint16_t date_indexed = 0;
    char bootable = '?';
};

struct SubdirEntry {
    uint32_t disk = 0;
    std::string path;  // empty: none
};

// The fixed part of a file record. The name and extension bytes travel as they are, the bytes
// after their terminators included, so that a record read and written again comes out the
// same; reading puts a terminator into the last byte of a field that has none, so that a
// damaged file cannot leave a name unterminated.
struct FileFixed {
    char name[NAME_BYTES] = {};
    char ext[EXT_BYTES] = {};
    uint16_t date = 0;
    uint16_t time = 0;
    uint32_t size = 0;
    uint32_t disk = 0;  // the disk number, member flag apart
    bool member = false;
    uint32_t parent = 0;
};

// A whole file record. A text held as an empty string is written as the marker 'C' and an
// empty line (readers take that for none); none is written as the blank marker.
struct FileEntry {
    FileFixed fixed;
    std::optional<std::string> comment;
    std::optional<std::string> category;
};

// How long a text line a reader takes, per kind, and which markers a text follows: the
// cataloguer reads a line only after 'C'; the utilities after any marker but the blank.
struct TextLimits {
    std::size_t comment = COMMENT_LENGTH;
    std::size_t category = CATEGORY_LENGTH;
    bool any_marker_has_text = false;
};

// Every reader returns 0, or 1 at the end of the file or on a damaged record (a short read, a
// marker of 0xFF, a line without its line feed). A line longer than its bound is cut there and
// the rest of it stays unread, as on DOS.

// The magic line, at most 8 characters. The variant is set when it is one of the two magics;
// `magic` keeps what was read for the caller's message otherwise.
int read_magic(std::FILE* in, std::string& magic, std::optional<Variant>& variant);
int read_version(std::FILE* in, std::string& version);
int read_counts(std::FILE* in, Header& header);
// All three together; a magic that is neither variant's is 2.
int read_header(std::FILE* in, Header& header);

int read_disk(std::FILE* in, Variant variant, DiskEntry& disk);
int read_subdir(std::FILE* in, Variant variant, SubdirEntry& subdir);
int read_file_fixed(std::FILE* in, Variant variant, FileFixed& fixed);
// A text marker: its byte, or 1 at the end of the file or at 0xFF.
int read_marker(std::FILE* in, int& marker);
// A text line of at most `longest` characters.
int read_text(std::FILE* in, std::string& text, std::size_t longest);
// The fixed part and both texts (the category only when the file is not release 1); an
// empty line after a 'C' marker is kept as an empty text.
int read_file(std::FILE* in, const Header& header, FileEntry& file, TextLimits limits = {});

// Every writer returns 0, or 1 as soon as a write fails. Texts are cut to what a reader takes
// back, a line feed inside becomes a blank and carriage returns at the end are dropped, so that
// no text can shift the records after it; a marked text that this leaves empty (one made only
// of carriage returns) is written as none, and the version line loses its carriage returns at
// the end too.
int write_header(std::FILE* out, const Header& header);
int write_counts(std::FILE* out, Variant variant, uint32_t disks, uint32_t subdirs,
                 uint32_t files);
int write_disk(std::FILE* out, Variant variant, const DiskEntry& disk);
int write_subdir(std::FILE* out, Variant variant, uint32_t disk, std::string_view path);
int write_file_fixed(std::FILE* out, Variant variant, const FileFixed& fixed);
int write_marked_text(std::FILE* out, std::optional<std::string_view> text,
                      std::size_t longest);
int write_file(std::FILE* out, Variant variant, const FileEntry& file, TextLimits limits = {});

}  // namespace dbfile
