#include "extract/arj.h"

#include <algorithm>
#include <csignal>
#include <ctime>
#include <string_view>
#include <vector>

#include "catalog/catalog.h"
#include "common/le_bytes.h"
#include "common/memory_limits.h"
#include "config/settings.h"
#include "console/keyboard.h"
#include "console/prompts.h"
#include "extract/extractor.h"
#include "extract/lzh.h"
#include "extract/sfx.h"
#include "platform/dos.h"
#include "platform/memory.h"

namespace extract {

namespace {

using catalog::catalog;
using common::le16;
using common::le32;
using config::settings;

constexpr const char* ROUTINE = "arjadd";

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
    uint16_t archive = 0;
    uint16_t setting = 1;
};

// The NUL-terminated text at `at` of the header, ended by the header's end when it has no NUL.
std::string_view text_at(const std::vector<uint8_t>& header, std::size_t at) {
    if (at >= header.size()) return {};
    const auto* begin = reinterpret_cast<const char*>(header.data()) + at;
    const auto* end = reinterpret_cast<const char*>(header.data()) + header.size();
    return std::string_view(begin, std::find(begin, end, '\0') - begin);
}

// The id and basic header at the position: 0 with `header` empty at the end of the archive.
int read_header(ArjReader& a, std::vector<uint8_t>& header) {
    uint8_t start[HEADER_START];
    if (read_bytes(a.file, start, sizeof start) != sizeof start || start[0] != ID_0 ||
        start[1] != ID_1)
        return EXTRACT_CORRUPTED;
    header.resize(le16(start + 2));
    if (header.empty()) return 0;
    if (read_bytes(a.file, header.data(), header.size()) != header.size()) return EXTRACT_CORRUPTED;
    // The fields read lie in the fixed part, and the fixed part in the header.
    if (header[0] < FIXED_PART_MIN || header[0] > header.size()) return EXTRACT_CORRUPTED;
    return 0;
}

// Past the basic header's check value and the extended headers, to the compressed data.
int skip_extended_headers(ArjReader& a) {
    if (!skip_bytes(a.file, CHECK_VALUE)) return EXTRACT_CORRUPTED;
    for (;;) {  // each size read moves on, so the end of the file ends the walk
        uint8_t size[2];
        if (read_bytes(a.file, size, sizeof size) != sizeof size) return EXTRACT_CORRUPTED;
        if (le16(size) == 0) return 0;
        if (!skip_bytes(a.file, le16(size) + CHECK_VALUE)) return EXTRACT_CORRUPTED;
    }
}

int attach(catalog::FileRecord& record, std::string_view text) {
    // This reader's out-of-memory exit leaves the walk to stop indexing by its own check.
    const auto stopped = console::indexing_stopped;
    const int status = set_comment_from_text(record, reinterpret_cast<const uint8_t*>(text.data()),
                                             std::min(text.size(), MAX_COMMENT_TEXT), ROUTINE);
    console::indexing_stopped = stopped;
    return status == 0 ? 0 : EXTRACT_STOPPED;
}

// One file header: its member record unless the file goes on in the next volume.
int read_member(ArjReader& a, const std::vector<uint8_t>& header) {
    const uint8_t fixed = header[0];
    const uint8_t flags = header[FLAGS];
    if (flags & CONTINUES) return 0;  // recorded from the volume where it ends
    const std::string_view path = text_at(header, fixed);
    const std::size_t position =
        std::min<std::size_t>(le16(header.data() + NAME_POSITION), path.size());
    const std::string_view name = path.substr(position).substr(0, MAX_COMMENT_TEXT);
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
    if (!new_member(a.archive, name, date, time, size)) {
        console::indexing_stopped = 1;  // no room left in the arrays
        return EXTRACT_STOPPED;
    }
    if (settings.extract_archive_comments) {
        const std::string_view comment = text_at(header, fixed + path.size() + 1);
        if (!comment.empty() && attach(catalog.files[catalog.nf], comment) != 0) {
            catalog.files[catalog.nf] = catalog::FileRecord{};  // not committed
            return EXTRACT_STOPPED;
        }
    }
    return commit_member() == 0 ? 0 : EXTRACT_STOPPED;
}

// After each header: below the memory reserve the reader stops, but leaves stopping the
// indexing to the walk.
int arj_memory_check() {
    if (platform::free_memory() >= common::ALMOST_OUT_OF_MEMORY_BYTES) return 0;
    console::hit_any_key("Almost out of memory, directory partially processed", 0);
    return EXTRACT_STOPPED;
}

int list_arj(ArjReader& a) {
    if (!archive_record(a.archive)) return EXTRACT_NOT_MINE;
    std::vector<uint8_t> header;
    if (const int status = read_header(a, header); status != 0) return status;
    if (header.empty()) return EXTRACT_CORRUPTED;  // no main header
    if (settings.extract_archive_comments) {
        const std::size_t name_end = header[0] + text_at(header, header[0]).size() + 1;
        if (header.size() > name_end + 1) {
            const std::string_view comment = text_at(header, name_end);
            if (attach(catalog.files[a.archive], comment) != 0) return EXTRACT_STOPPED;
        }
    }
    if (a.setting == ONLY_COMMENTS) return EXTRACT_DONE;
    uint32_t compressed = 0;  // the main header has no data
    for (;;) {
        if (const int status = skip_extended_headers(a); status != 0) return status;
        if (!skip_bytes(a.file, compressed)) return EXTRACT_CORRUPTED;
        if (const int status = read_header(a, header); status != 0) return status;
        if (header.empty()) return EXTRACT_DONE;
        compressed = le32(header.data() + COMPRESSED_SIZE);
        if (const int status = read_member(a, header); status != 0) return status;
        if (arj_memory_check() != 0) return EXTRACT_STOPPED;
    }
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

int read_arj_archive(std::string_view search_spec, std::string_view file_name, uint16_t setting,
                     MemberFile& file) {
    ArjReader a{file, 0, setting};
    const int status = list_arj(a);
    if (status == EXTRACT_CORRUPTED) return report_corrupted(search_spec, file_name, ARJ_CORRUPTED);
    return status;
}

int arjadd(std::string_view search_spec, std::string_view file_name, uint16_t setting) {
    if (!is_arj_extension(file_name)) return EXTRACT_NOT_MINE;
    if (const int status = ask_extract(file_name); status != 0) return status;
    MemberFile file;
    if (const int status = open_member_file(search_spec, file_name, file); status != 0)
        return status;
    const int status = read_arj_archive(search_spec, file_name, setting, file);
    close_member_file(file);
    return status;
}

int arjsfx(std::string_view search_spec, std::string_view file_name, uint16_t setting) {
    return sfx_extract(search_spec, file_name, setting, find_arj_in_program, read_arj_archive);
}

}  // namespace extract
