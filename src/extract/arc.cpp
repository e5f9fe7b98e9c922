#include "extract/arc.h"

#include <algorithm>
#include <string_view>

#include "catalog/catalog.h"
#include "common/le_bytes.h"
#include "config/settings.h"
#include "console/keyboard.h"
#include "extract/archive_members.h"
#include "extract/extractor.h"

namespace extract {

namespace {

using catalog::catalog;
using common::le16;
using common::le32;
using config::settings;

constexpr const char* ROUTINE = "arcadd";

// An entry, repeated once per member; type 0 (with nothing after it) ends the archive:
//
//   +0  0x1A             marker
//   +1  u8               type: 0 end, 1 old form without the uncompressed size, 0x80.. refused
//   +2  13 bytes         name, NUL-padded          (the offsets below count from +2)
//   +15 u32              compressed size           13
//   +19 u16              DOS date                  17
//   +21 u16              DOS time                  19
//   +23 u16              CRC-16 (not used)         21
//   +25 u32              uncompressed size         23   (not in type 1)
//   +29 ...              compressed data
constexpr uint8_t MARKER = 0x1A;
constexpr uint8_t FIRST_REFUSED_TYPE = 0x80;
constexpr std::size_t NAME_FIELD = 13;
constexpr std::size_t COMPRESSED_SIZE = 13;
constexpr std::size_t DATE = 17;
constexpr std::size_t TIME = 19;
constexpr std::size_t UNCOMPRESSED_SIZE = 23;
constexpr std::size_t OLD_HEADER = 23;
constexpr std::size_t HEADER = 27;

// PAK extended record, after the end marker, one after another until one of type 0:
//
//   +0  0xFE             marker
//   +1  u8               type: 0 end, 1 comment, others skipped
//   +2  u16              entry: 0 the archive, n its n-th member
//   +4  u32              length of the data
//   +8  ...              data
constexpr uint8_t PAK_MARKER = 0xFE;
constexpr std::size_t PAK_RECORD = 8;
constexpr uint8_t PAK_END = 0;
constexpr uint8_t PAK_COMMENT = 1;

// PKPAK comments, after the end marker, in 32-byte blocks: the archive's comment (when the
// signature block says so), the signature block, then one block per member in order:
//
//   signature block  +0 "PK" 0xAA 0x55   +4 u32 position (the archive comment's end when it
//                                                         has one)
constexpr std::size_t PKPAK_BLOCK = 32;
constexpr std::size_t PKPAK_POSITION = 4;

bool pkpak_signature(const uint8_t* b) {
    return b[0] == 'P' && b[1] == 'K' && b[2] == 0xAA && b[3] == 0x55;
}

struct ArcReader {
    MemberFile file;
    uint16_t archive = 0;
    uint16_t setting = 1;
};

// One comment as the record's: 0, or EXTRACT_STOPPED out of memory.
int attach(catalog::FileRecord& record, const uint8_t* text, std::size_t length) {
    return set_comment_from_text(record, text, length, ROUTINE) == 0 ? 0 : EXTRACT_STOPPED;
}

int read_pak_comments(ArcReader& a) {
    for (;;) {
        uint8_t record[PAK_RECORD];
        if (read_bytes(a.file, record, sizeof record) != sizeof record || record[0] != PAK_MARKER ||
            record[1] == PAK_END)
            return 0;
        const uint32_t length = le32(record + 4);
        uint32_t left = length;
        if (record[1] == PAK_COMMENT) {
            uint8_t text[MAX_COMMENT_TEXT];
            const std::size_t n = std::min<std::size_t>(length, MAX_COMMENT_TEXT);
            if (read_bytes(a.file, text, n) != n) return EXTRACT_CORRUPTED;
            left -= static_cast<uint32_t>(n);
            // Only the archive itself or one of its own members: a number past them names
            // nothing that was recorded here.
            const uint32_t target = uint32_t{a.archive} + le16(record + 2);
            if (target < catalog.nf) {
                if (const int status = attach(catalog.files[target], text, n); status != 0)
                    return status;
            }
        }
        if (!skip_bytes(a.file, left)) return 0;
    }
}

int read_pkpak_comments(ArcReader& a, uint64_t after_end) {
    uint8_t block[PKPAK_BLOCK];
    for (;;) {  // each read moves on, so the end of the file ends the search
        if (read_bytes(a.file, block, sizeof block) != sizeof block) return 0;
        if (pkpak_signature(block)) break;
    }
    const uint32_t position = le32(block + PKPAK_POSITION);
    seek_to(a.file, static_cast<int64_t>(after_end));
    if (position == after_end + PKPAK_BLOCK) {
        uint8_t text[PKPAK_BLOCK];
        if (read_bytes(a.file, text, sizeof text) != sizeof text) return 0;
        if (const int status = attach(catalog.files[a.archive], text, sizeof text); status != 0)
            return status;
    }
    if (!skip_bytes(a.file, PKPAK_BLOCK)) return 0;
    for (uint32_t member = uint32_t{a.archive} + 1; member < catalog.nf; ++member) {
        if (read_bytes(a.file, block, sizeof block) != sizeof block || pkpak_signature(block))
            return 0;
        if (const int status = attach(catalog.files[member], block, sizeof block); status != 0)
            return status;
    }
    return 0;
}

int read_comments(ArcReader& a) {
    const uint64_t after_end = a.file.position;
    uint8_t first[PAK_RECORD];
    if (read_bytes(a.file, first, sizeof first) == 0) return 0;  // nothing after the end
    seek_to(a.file, static_cast<int64_t>(after_end));
    if (first[0] == PAK_MARKER) return read_pak_comments(a);
    return read_pkpak_comments(a, after_end);
}

int list_arc(ArcReader& a) {
    if (!archive_record(a.archive)) return EXTRACT_NOT_MINE;  // nothing to hang members on
    for (;;) {
        uint8_t mark[2];
        if (read_bytes(a.file, mark, 1) != 1 || mark[0] != MARKER) return EXTRACT_CORRUPTED;
        if (read_bytes(a.file, mark + 1, 1) != 1 || mark[1] >= FIRST_REFUSED_TYPE)
            return EXTRACT_CORRUPTED;
        if (mark[1] == 0) break;
        uint8_t header[HEADER];
        const std::size_t size = mark[1] == 1 ? OLD_HEADER : HEADER;
        if (read_bytes(a.file, header, size) != size) return EXTRACT_CORRUPTED;
        const uint32_t compressed = le32(header + COMPRESSED_SIZE);
        if (a.setting != ONLY_COMMENTS) {
            const auto* name = reinterpret_cast<const char*>(header);
            const std::string_view stored(name, std::find(name, name + NAME_FIELD, '\0') - name);
            const uint32_t original = mark[1] == 1 ? compressed : le32(header + UNCOMPRESSED_SIZE);
            if (!new_member(a.archive, stored, le16(header + DATE), le16(header + TIME),
                            original)) {
                console::indexing_stopped = 1;  // no room left in the arrays
                return EXTRACT_STOPPED;
            }
            if (commit_member() != 0) return EXTRACT_STOPPED;
        }
        if (memory_check() != 0) return EXTRACT_STOPPED;
        if (!skip_bytes(a.file, compressed)) return EXTRACT_CORRUPTED;
    }
    if (!settings.extract_archive_comments) return EXTRACT_DONE;
    const int status = read_comments(a);
    return status == 0 ? EXTRACT_DONE : status;
}

}  // namespace

int arcadd(std::string_view search_spec, std::string_view file_name, uint16_t setting) {
    if (const int status = ask_extract(file_name); status != 0) return status;
    ArcReader a;
    a.setting = setting;
    if (const int status = open_member_file(search_spec, file_name, a.file); status != 0)
        return status;
    const int status = list_arc(a);
    close_member_file(a.file);
    if (status == EXTRACT_CORRUPTED) return report_corrupted(search_spec, file_name, ARC_CORRUPTED);
    return status;
}

}  // namespace extract
