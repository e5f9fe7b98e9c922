#include "extract/lzh.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "common/le_bytes.h"
#include "extract/sfx.h"

namespace extract {

namespace {

using common::le16;
using common::le32;

// A member header. Byte 0 is 0 at the end of the archive. The first 22 bytes are alike in
// every level:
//
//   +0  u8               header size: level 0 and 1 the bytes after +1 up to the data (level 1
//                        less its extended headers), an extended area after the name's
//                        fields included; level 2 the low byte of the u16 total
//   +1  u8               checksum (level 2: the high byte of the total)
//   +2  5 bytes          method, such as "-lh5-"
//   +7  u32              compressed size (level 1: with the extended headers)
//   +11 u32              uncompressed size
//   +15 u32              levels 0, 1: DOS time (low word), date (high word); level 2: Unix time
//   +19 u8               attribute
//   +20 u8               level
//
// Levels 0 and 1:                          Level 2:
//   +21 u8       name length n               +21 u16  CRC-16 of the data
//   +22 n bytes  path and name, '\' between  +23 u8   system
//   then CRC-16 (2); level 1 also the        +24 u16  size of the first extended header
//   system (1) and the size of the first     +26 ...  extended headers: type (1), data,
//   extended header (2), which the              u16 size of the next (0 ends them). Type 1
//   compressed size counts in.                  holds the file name.
constexpr std::size_t HEADER_BLOCK = 21;  // bytes 1 .. 21, after the size byte
constexpr std::size_t COMPRESSED_SIZE = 7;
constexpr std::size_t UNCOMPRESSED_SIZE = 11;
constexpr std::size_t STAMP = 15;
constexpr std::size_t LEVEL = 20;
constexpr std::size_t NAME_LENGTH = 21;
constexpr std::size_t LEVEL0_AFTER_NAME = 2;
constexpr std::size_t LEVEL1_AFTER_NAME = 5;
constexpr std::size_t LEVEL2_FIRST_EXTENSION_SIZE = 24;
constexpr std::size_t LEVEL2_FIRST_EXTENSION = 26;
constexpr std::size_t EXTENSION_OVERHEAD = 3;  // type byte and the next size
constexpr uint8_t EXTENSION_FILE_NAME = 1;
constexpr std::size_t MAX_NAME = 255;

// The name of a level-2 header from its file-name extended header, wherever it stands among
// the others (lha puts a CRC header first). `header` holds the whole header of `size` bytes.
bool level2_name(const std::string& header, std::string& name) {
    std::size_t at = LEVEL2_FIRST_EXTENSION;
    std::size_t next =
        le16(reinterpret_cast<const uint8_t*>(header.data()) + LEVEL2_FIRST_EXTENSION_SIZE);
    // Each extended header is at least 3 bytes long, so the walk ends within the header.
    while (next != 0) {
        if (next < EXTENSION_OVERHEAD || at + next > header.size()) return false;
        const auto* ext = reinterpret_cast<const uint8_t*>(header.data()) + at;
        if (ext[0] == EXTENSION_FILE_NAME) {
            if (next - EXTENSION_OVERHEAD > MAX_NAME) return false;
            name = header.substr(at + 1, next - EXTENSION_OVERHEAD);
            return true;
        }
        at += next;
        next = le16(ext + next - 2);
    }
    return false;
}

}  // namespace

uint16_t dos_date_of_days(int64_t days) {
    constexpr int64_t DAYS_TO_1980 = 3652;
    days = std::max(days, DAYS_TO_1980);
    // The civil date of a day count, in the proleptic Gregorian calendar (eras of 400 years
    // from 1 March 0000).
    const int64_t z = days + 719468;
    const int64_t era = z / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    const int64_t day = doy - (153 * mp + 2) / 5 + 1;
    const int64_t month = mp < 10 ? mp + 3 : mp - 9;
    const int64_t year = yoe + era * 400 + (month <= 2 ? 1 : 0);
    // A 32-bit time reaches 2106 at most, within the 7 bits of the year.
    return static_cast<uint16_t>(((year - 1980) & 0x7F) << 9 | month << 5 | day);
}

void dos_stamp_of_unix_time(uint32_t seconds, uint16_t& date, uint16_t& time) {
    seconds = std::max(seconds, DOS_EPOCH_UNIX);
    date = dos_date_of_days(seconds / 86400);
    const uint32_t in_day = seconds % 86400;
    time =
        static_cast<uint16_t>((in_day / 3600) << 11 | (in_day / 60 % 60) << 5 | (in_day % 60) / 2);
}

ParseResult parse_lzh(MemberFile& file, MemberSink& sink, const ParseOptions&) {
    for (;;) {
        const uint64_t start = file.position;
        uint8_t head[1 + HEADER_BLOCK];
        if (read_bytes(file, head, 1) != 1) return ParseResult::corrupted;  // no end byte
        if (head[0] == 0) return ParseResult::done;
        if (read_bytes(file, head + 1, HEADER_BLOCK) != HEADER_BLOCK) return ParseResult::corrupted;
        const uint8_t level = head[LEVEL];
        const uint32_t compressed = le32(head + COMPRESSED_SIZE);
        std::string name;
        uint64_t next = 0;
        uint16_t date = 0;
        uint16_t time = 0;
        if (level == 0 || level == 1) {
            const std::size_t length = head[NAME_LENGTH];
            // The header ends where its size byte says. Unix LHa puts an extended area (its
            // 'U' block of mode, owners and time) after the name's fields and counts it in.
            const std::size_t header_end = 2 + std::size_t{head[0]};
            const std::size_t name_fields =
                1 + HEADER_BLOCK + length + (level == 0 ? LEVEL0_AFTER_NAME : LEVEL1_AFTER_NAME);
            if (name_fields > header_end) return ParseResult::corrupted;
            name.resize(length);
            if (read_bytes(file, reinterpret_cast<uint8_t*>(name.data()), length) != length)
                return ParseResult::corrupted;
            time = le16(head + STAMP);
            date = le16(head + STAMP + 2);
            next = start + header_end + compressed;
        } else if (level == 2) {
            // The whole 16-bit size: a header past 255 bytes (a long path) is common.
            const std::size_t size = le16(head);
            if (size < LEVEL2_FIRST_EXTENSION) return ParseResult::corrupted;
            std::string header(size, '\0');
            std::copy(head, head + sizeof head, header.begin());
            const std::size_t rest = size - sizeof head;
            if (read_bytes(file, reinterpret_cast<uint8_t*>(header.data()) + sizeof head, rest) !=
                    rest ||
                !level2_name(header, name))
                return ParseResult::corrupted;
            dos_stamp_of_unix_time(le32(head + STAMP), date, time);
            next = start + size + compressed;
        } else {
            return ParseResult::unknown_header;
        }
        const std::size_t backslash = name.rfind('\\');
        const std::string_view bare = backslash == std::string::npos
                                          ? std::string_view(name)
                                          : std::string_view(name).substr(backslash + 1);
        Member member;
        member.name = bare;
        member.date = date;
        member.time = time;
        member.size = le32(head + UNCOMPRESSED_SIZE);
        if (sink.add_member(member) == Flow::stop) return ParseResult::stopped;
        if (!seek_to(file, static_cast<int64_t>(next))) return ParseResult::corrupted;
    }
}

const ArchiveFormat LZH_FORMAT{"lzhadd", LZH_CORRUPTED, parse_lzh, Makes::members,
                               LZH_UNKNOWN_LEVEL};
const ArchiveFormat LZH_IN_PROGRAM{"lzhadd",           LZH_CORRUPTED,     parse_lzh,
                                   Makes::members,     LZH_UNKNOWN_LEVEL, nullptr,
                                   find_lzh_in_program};

}  // namespace extract
