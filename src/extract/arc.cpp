#include "extract/arc.h"

#include <algorithm>
#include <span>
#include <string_view>

#include "common/le_bytes.h"

namespace extract {

namespace {

using common::le16;
using common::le32;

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
    MemberFile& file;
    MemberSink& sink;
    std::size_t members = 0;  // handed to the sink
};

// One comment as the archive's (0) or its n-th member's: done, or stopped out of memory.
ParseResult attach(ArcReader& a, std::size_t n, const uint8_t* text, std::size_t length) {
    const std::span<const uint8_t> comment(text, length);
    const Flow flow =
        n == 0 ? a.sink.set_archive_comment(comment) : a.sink.set_member_comment(n, comment);
    return flow == Flow::go_on ? ParseResult::done : ParseResult::stopped;
}

ParseResult read_pak_comments(ArcReader& a) {
    for (;;) {
        uint8_t record[PAK_RECORD];
        if (read_bytes(a.file, record, sizeof record) != sizeof record || record[0] != PAK_MARKER ||
            record[1] == PAK_END)
            return ParseResult::done;
        const uint32_t length = le32(record + 4);
        uint32_t left = length;
        if (record[1] == PAK_COMMENT) {
            uint8_t text[MAX_COMMENT_TEXT];
            const std::size_t n = std::min<std::size_t>(length, MAX_COMMENT_TEXT);
            if (read_bytes(a.file, text, n) != n) return ParseResult::corrupted;
            left -= static_cast<uint32_t>(n);
            // Only the archive itself or one of its own members: a number past them names
            // nothing that was recorded here.
            const std::size_t target = le16(record + 2);
            if (target <= a.members) {
                if (const ParseResult status = attach(a, target, text, n);
                    status != ParseResult::done)
                    return status;
            }
        }
        if (!skip_bytes(a.file, left)) return ParseResult::done;
    }
}

ParseResult read_pkpak_comments(ArcReader& a, uint64_t after_end) {
    uint8_t block[PKPAK_BLOCK];
    for (;;) {  // each read moves on, so the end of the file ends the search
        if (read_bytes(a.file, block, sizeof block) != sizeof block) return ParseResult::done;
        if (pkpak_signature(block)) break;
    }
    const uint32_t position = le32(block + PKPAK_POSITION);
    seek_to(a.file, static_cast<int64_t>(after_end));
    if (position == after_end + PKPAK_BLOCK) {
        uint8_t text[PKPAK_BLOCK];
        if (read_bytes(a.file, text, sizeof text) != sizeof text) return ParseResult::done;
        if (const ParseResult status = attach(a, 0, text, sizeof text); status != ParseResult::done)
            return status;
    }
    if (!skip_bytes(a.file, PKPAK_BLOCK)) return ParseResult::done;
    for (std::size_t member = 1; member <= a.members; ++member) {
        if (read_bytes(a.file, block, sizeof block) != sizeof block || pkpak_signature(block))
            return ParseResult::done;
        if (const ParseResult status = attach(a, member, block, sizeof block);
            status != ParseResult::done)
            return status;
    }
    return ParseResult::done;
}

ParseResult read_comments(ArcReader& a) {
    const uint64_t after_end = a.file.position;
    uint8_t first[PAK_RECORD];
    if (read_bytes(a.file, first, sizeof first) == 0) return ParseResult::done;  // nothing after
    seek_to(a.file, static_cast<int64_t>(after_end));
    if (first[0] == PAK_MARKER) return read_pak_comments(a);
    return read_pkpak_comments(a, after_end);
}

}  // namespace

ParseResult parse_arc(MemberFile& file, MemberSink& sink, const ParseOptions& options) {
    ArcReader a{file, sink};
    for (;;) {
        uint8_t mark[2];
        if (read_bytes(a.file, mark, 1) != 1 || mark[0] != MARKER) return ParseResult::corrupted;
        if (read_bytes(a.file, mark + 1, 1) != 1 || mark[1] >= FIRST_REFUSED_TYPE)
            return ParseResult::corrupted;
        if (mark[1] == 0) break;
        uint8_t header[HEADER];
        const std::size_t size = mark[1] == 1 ? OLD_HEADER : HEADER;
        if (read_bytes(a.file, header, size) != size) return ParseResult::corrupted;
        const uint32_t compressed = le32(header + COMPRESSED_SIZE);
        if (!options.only_comments) {
            const auto* name = reinterpret_cast<const char*>(header);
            Member member;
            member.name = std::string_view(name, std::find(name, name + NAME_FIELD, '\0') - name);
            member.date = le16(header + DATE);
            member.time = le16(header + TIME);
            member.size = mark[1] == 1 ? compressed : le32(header + UNCOMPRESSED_SIZE);
            if (sink.add_member(member) == Flow::stop) return ParseResult::stopped;
            ++a.members;
        }
        if (sink.check_memory() == Flow::stop) return ParseResult::stopped;
        if (!skip_bytes(a.file, compressed)) return ParseResult::corrupted;
    }
    if (!options.comments) return ParseResult::done;
    return read_comments(a);
}

const ArchiveFormat ARC_FORMAT{"arcadd", ARC_CORRUPTED, parse_arc};

}  // namespace extract
