#include "extract/zoo.h"

#include <algorithm>
#include <string_view>

#include "common/le_bytes.h"

namespace extract {

namespace {

using common::le16;
using common::le32;

// Archive header, at the start of the file:
//
//   +0  20 bytes         text ("ZOO 2.10 Archive.", 0x1A ...)
//   +20 DC A7 C4 FD      tag
//   +24 u32              position of the first directory entry
//   +28 ...              (not used)
//   +35 u32              position of the archive comment
//   +39 u16              its length
//   +41 ...              (not used) up to 43
//
// Directory entry, one per member, chained by position:
//
//   +0  DC A7 C4 FD      tag
//   +4  u8 type          +5 u8 method
//   +6  u32              position of the next entry
//   +10 u32              position of the file's data; 0 in the entry that ends the chain
//   +14 u16 DOS date     +16 u16 DOS time       +18 u16 CRC-16
//   +20 u32              uncompressed size
//   +24 u32              compressed size
//   +28 u8, u8           versions
//   +30 u8               deleted (1)
//   +31 u8               (not used)
//   +32 u32              position of the entry's comment
//   +36 u16              its length
//   +38 13 bytes         8.3 name, NUL-terminated
//   +51 ...              (longer forms, not used)
constexpr std::size_t ARCHIVE_HEADER = 43;
constexpr std::size_t ARCHIVE_TAG = 20;
constexpr std::size_t FIRST_ENTRY = 24;
constexpr std::size_t ARCHIVE_COMMENT = 35;
constexpr std::size_t ARCHIVE_COMMENT_LENGTH = 39;
constexpr std::size_t ENTRY = 51;
constexpr std::size_t NEXT_ENTRY = 6;
constexpr std::size_t DATA_POSITION = 10;
constexpr std::size_t DATE = 14;
constexpr std::size_t TIME = 16;
constexpr std::size_t UNCOMPRESSED_SIZE = 20;
constexpr std::size_t DELETED = 30;
constexpr std::size_t COMMENT = 32;
constexpr std::size_t COMMENT_LENGTH = 36;
constexpr std::size_t NAME = 38;
constexpr std::size_t NAME_FIELD = 13;

bool tag_at(const uint8_t* p) {
    return p[0] == 0xDC && p[1] == 0xA7 && p[2] == 0xC4 && p[3] == 0xFD;
}

// The comment of `length` bytes at `position` into `text`: its bytes, or false when it
// cannot be read.
bool read_comment(MemberFile& file, uint32_t position, uint16_t length,
                  uint8_t (&text)[MAX_COMMENT_TEXT], std::span<const uint8_t>& comment) {
    const std::size_t n = std::min<std::size_t>(length, MAX_COMMENT_TEXT);
    if (!seek_to(file, position) || read_bytes(file, text, n) != n) return false;
    comment = std::span<const uint8_t>(text, n);
    return true;
}

}  // namespace

ParseResult parse_zoo(MemberFile& file, MemberSink& sink, const ParseOptions& options) {
    uint8_t header[ARCHIVE_HEADER];
    if (read_bytes(file, header, sizeof header) != sizeof header || !tag_at(header + ARCHIVE_TAG))
        return ParseResult::corrupted;
    uint8_t text[MAX_COMMENT_TEXT];
    if (options.comments && le16(header + ARCHIVE_COMMENT_LENGTH) > 0) {
        std::span<const uint8_t> comment;
        if (!read_comment(file, le32(header + ARCHIVE_COMMENT),
                          le16(header + ARCHIVE_COMMENT_LENGTH), text, comment))
            return ParseResult::corrupted;
        if (sink.set_archive_comment(comment) == Flow::stop) return ParseResult::stopped;
    }
    // The chain may lead back to an entry already read; no archive holds more entries than
    // fit side by side in its file.
    uint64_t length = 0;
    file_length(file, length);  // of an incomplete file, what it holds
    const uint64_t most_entries = length / ENTRY + 1;
    uint32_t position = le32(header + FIRST_ENTRY);
    for (uint64_t entries = 0;; ++entries) {
        uint8_t entry[ENTRY];
        if (entries > most_entries || !seek_to(file, position) ||
            read_bytes(file, entry, sizeof entry) != sizeof entry || !tag_at(entry))
            return ParseResult::corrupted;
        if (le32(entry + DATA_POSITION) == 0) return ParseResult::done;
        position = le32(entry + NEXT_ENTRY);
        if (entry[DELETED] || options.only_comments) continue;
        const auto* name = reinterpret_cast<const char*>(entry + NAME);
        Member member;
        member.name = std::string_view(name, std::find(name, name + NAME_FIELD, '\0') - name);
        member.date = le16(entry + DATE);
        member.time = le16(entry + TIME);
        member.size = le32(entry + UNCOMPRESSED_SIZE);
        if (options.comments && le16(entry + COMMENT_LENGTH) > 0 &&
            !read_comment(file, le32(entry + COMMENT), le16(entry + COMMENT_LENGTH), text,
                          member.comment))
            return ParseResult::corrupted;
        if (sink.add_member(member) == Flow::stop) return ParseResult::stopped;
        if (sink.check_memory() == Flow::stop) return ParseResult::stopped;
    }
}

const ArchiveFormat ZOO_FORMAT{"zooadd", ZOO_CORRUPTED, parse_zoo};

}  // namespace extract
