#include "extract/arj.h"

#include <algorithm>
#include <ctime>
#include <span>
#include <string_view>
#include <vector>

#include "common/le_bytes.h"
#include "extract/sfx.h"
#include "platform/dos.h"

namespace extract {

namespace {

using common::le16;
using common::le32;

// Every header, the main header first, then one per file; a basic header size of 0 ends the
// archive:
//
//   +0  0x60 0xEA        header id
//   +2  u16              basic header size n
//   +4  n bytes          basic header:
//         +0  u8   size of its fixed part f        +1  u8  archiver version
//         +2  u8   version needed                  +3  u8  host system (2: Unix)
//         +4  u8   flags: 0x04 continues in the next volume, 0x08 continued from the last
//         +5  u8   method                          +6  u8  file type
//         +8  u32  time stamp: DOS time (low word) and date, a Unix time when made on Unix
//         +12 u32  compressed size                 +16 u32 uncompressed size (of this part)
//         +24 u16  position of the file name in the path
//         +26 u16  access mode                     +28 u16 host data
//         +30 u32  where this part begins in the file (with flag 0x08; f is then 34 or more)
//         +f  path and name, NUL; comment, NUL
//   +4+n u32             CRC-32 of the basic header
//   then extended headers: u16 size (0 ends them), that many bytes, u32 CRC-32
//   then the compressed data
constexpr uint8_t ID_0 = 0x60;
constexpr uint8_t ID_1 = 0xEA;
constexpr std::size_t HEADER_START = 4;
constexpr std::size_t CHECK_VALUE = 4;
constexpr std::size_t HOST = 3;
constexpr std::size_t FLAGS = 4;
constexpr std::size_t STAMP = 8;
constexpr std::size_t COMPRESSED_SIZE = 12;
constexpr std::size_t UNCOMPRESSED_SIZE = 16;
constexpr std::size_t NAME_POSITION = 24;
constexpr std::size_t PART_POSITION = 30;
constexpr std::size_t FIXED_PART_MIN = 28;  // through the name position
constexpr uint8_t HOST_UNIX = 2;
constexpr uint8_t CONTINUES = 0x04;
constexpr uint8_t CONTINUED = 0x08;

struct ArjReader {
    MemberFile& file;
    MemberSink& sink;
    const ParseOptions& options;
};

// The NUL-terminated text at `at` of the header, ended by the header's end when it has no NUL.
std::string_view text_at(const std::vector<uint8_t>& header, std::size_t at) {
    if (at >= header.size()) return {};
    const auto* begin = reinterpret_cast<const char*>(header.data()) + at;
    const auto* end = reinterpret_cast<const char*>(header.data()) + header.size();
    return std::string_view(begin, std::find(begin, end, '\0') - begin);
}

// The id and basic header at the position: done with `header` empty at the end of the
// archive.
ParseResult read_header(ArjReader& a, std::vector<uint8_t>& header) {
    uint8_t start[HEADER_START];
    if (read_bytes(a.file, start, sizeof start) != sizeof start || start[0] != ID_0 ||
        start[1] != ID_1)
        return ParseResult::corrupted;
    header.resize(le16(start + 2));
    if (header.empty()) return ParseResult::done;
    if (read_bytes(a.file, header.data(), header.size()) != header.size())
        return ParseResult::corrupted;
    // The fields read lie in the fixed part, and the fixed part in the header.
    if (header[0] < FIXED_PART_MIN || header[0] > header.size()) return ParseResult::corrupted;
    return ParseResult::done;
}

// Past the basic header's check value and the extended headers, to the compressed data.
ParseResult skip_extended_headers(ArjReader& a) {
    if (!skip_bytes(a.file, CHECK_VALUE)) return ParseResult::corrupted;
    for (;;) {  // each size read moves on, so the end of the file ends the walk
        uint8_t size[2];
        if (read_bytes(a.file, size, sizeof size) != sizeof size) return ParseResult::corrupted;
        if (le16(size) == 0) return ParseResult::done;
        if (!skip_bytes(a.file, le16(size) + CHECK_VALUE)) return ParseResult::corrupted;
    }
}

std::span<const uint8_t> bytes_of(std::string_view text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// One file header: its member record unless the file goes on in the next volume.
ParseResult read_member(ArjReader& a, const std::vector<uint8_t>& header) {
    const uint8_t fixed = header[0];
    const uint8_t flags = header[FLAGS];
    if (flags & CONTINUES) return ParseResult::done;  // recorded from the volume where it ends
    const std::string_view path = text_at(header, fixed);
    const std::size_t position =
        std::min<std::size_t>(le16(header.data() + NAME_POSITION), path.size());
    Member member;
    member.name = path.substr(position).substr(0, MAX_COMMENT_TEXT);
    uint16_t date = le16(header.data() + STAMP + 2);
    uint16_t time = le16(header.data() + STAMP);
    // arj on Unix stamps its files with the Unix time; as a DOS stamp it would be nonsense.
    // It is shown in the machine's local time, as host files and `arj l` show it.
    if (header[HOST] == HOST_UNIX)
        platform::dos_stamp_of_host_time(static_cast<std::time_t>(le32(header.data() + STAMP)),
                                         date, time);
    uint32_t size = le32(header.data() + UNCOMPRESSED_SIZE);
    // The last part of a file split across volumes holds only its own bytes; where it begins
    // in the file makes up the rest.
    if ((flags & CONTINUED) && fixed >= PART_POSITION + 4)
        size += le32(header.data() + PART_POSITION);
    member.date = date;
    member.time = time;
    member.size = size;
    if (a.options.comments) member.comment = bytes_of(text_at(header, fixed + path.size() + 1));
    return a.sink.add_member(member) == Flow::go_on ? ParseResult::done : ParseResult::stopped;
}

}  // namespace

bool is_arj_extension(std::string_view file_name) {
    const std::size_t dot = file_name.rfind('.');
    if (dot == std::string_view::npos) return false;
    const std::string_view ext = file_name.substr(dot + 1);
    if (ext.size() != 3 || (ext[0] | 0x20) != 'a') return false;
    if ((ext[1] | 0x20) == 'r' && (ext[2] | 0x20) == 'j') return true;
    return ext[1] >= '0' && ext[1] <= '9' && ext[2] >= '0' && ext[2] <= '9';
}

ParseResult parse_arj(MemberFile& file, MemberSink& sink, const ParseOptions& options) {
    ArjReader a{file, sink, options};
    std::vector<uint8_t> header;
    if (const ParseResult status = read_header(a, header); status != ParseResult::done)
        return status;
    if (header.empty()) return ParseResult::corrupted;  // no main header
    if (options.comments) {
        const std::size_t name_end = header[0] + text_at(header, header[0]).size() + 1;
        if (header.size() > name_end + 1 &&
            sink.set_archive_comment(bytes_of(text_at(header, name_end))) == Flow::stop)
            return ParseResult::stopped;
    }
    if (options.only_comments) return ParseResult::done;
    uint32_t compressed = 0;  // the main header has no data
    for (;;) {
        if (const ParseResult status = skip_extended_headers(a); status != ParseResult::done)
            return status;
        if (!skip_bytes(a.file, compressed)) return ParseResult::corrupted;
        if (const ParseResult status = read_header(a, header); status != ParseResult::done)
            return status;
        if (header.empty()) return ParseResult::done;
        compressed = le32(header.data() + COMPRESSED_SIZE);
        if (const ParseResult status = read_member(a, header); status != ParseResult::done)
            return status;
        if (sink.check_memory() == Flow::stop) return ParseResult::stopped;
    }
}

// Low memory stops this reader but leaves stopping the indexing to the walk's own check.
const ArchiveFormat ARJ_FORMAT{"arjadd", ARJ_CORRUPTED,    parse_arj, Makes::members,
                               {},       is_arj_extension, nullptr,   LowMemory::stops_reader};
const ArchiveFormat ARJ_IN_PROGRAM{
    "arjadd", ARJ_CORRUPTED, parse_arj,           Makes::members,
    {},       nullptr,       find_arj_in_program, LowMemory::stops_reader};

}  // namespace extract
