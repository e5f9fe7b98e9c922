#include "extract/lbr.h"

#include <cstdio>
#include <cstring>
#include <string_view>

#include "common/le_bytes.h"
#include "extract/lzh.h"

namespace extract {

namespace {

using common::le16;

// Directory entry, 32 bytes; the first describes the directory itself (index 0, its length
// in sectors, a name of 11 blanks or "********DIR"):
//
//   +0  u8               status: 0 in use, 0xFE deleted, 0xFF empty (ends the directory)
//   +1  8 bytes          name, blank-padded
//   +9  3 bytes          extension, blank-padded
//   +12 u16              index (first sector)
//   +14 u16              length in 128-byte sectors
//   +16 u16              CRC (not used)
//   +18 u16              creation date, CP/M day number (day 1: 1 January 1978)
//   +20 u16              change date (not used)
//   +22 u16              creation time, DOS format
//   +24 u16              change time (not used)
//   +26 u8               pad count: bytes not used in the last sector
//   +27 ...              (not used)
// In the "********DIR" variant +16 .. +31 hold "mm/dd/yyhh:mm:ss".
constexpr std::size_t ENTRY = 32;
constexpr std::size_t NAME = 1;
constexpr std::size_t NAME_FIELD = 8;
constexpr std::size_t EXT = 9;
constexpr std::size_t EXT_FIELD = 3;
constexpr std::size_t INDEX = 12;
constexpr std::size_t LENGTH = 14;
constexpr std::size_t TEXT_STAMP = 16;
constexpr std::size_t CPM_DATE = 18;
constexpr std::size_t TIME = 22;
constexpr std::size_t PAD = 26;
constexpr uint8_t IN_USE = 0;
constexpr uint8_t EMPTY = 0xFF;
constexpr std::size_t SECTOR = 128;
constexpr std::size_t ENTRIES_PER_SECTOR = SECTOR / ENTRY;
// CP/M day 1 is 1 January 1978, 2922 days after 1 January 1970.
constexpr int64_t CPM_DAY_ZERO = 2921;

constexpr char ORDINARY_DIRECTORY[] = "           ";
constexpr char TEXT_DATED_DIRECTORY[] = "********DIR";

std::string_view trimmed(const uint8_t* field, std::size_t n) {
    while (n > 0 && field[n - 1] == ' ') --n;
    return std::string_view(reinterpret_cast<const char*>(field), n);
}

}  // namespace

void lbr_text_stamp(const uint8_t* text16, uint16_t& date, uint16_t& time) {
    char text[17];
    std::memcpy(text, text16, 16);
    text[16] = '\0';
    short month = 0, day = 0, year = 0, hour = 0, minute = 0, second = 0;
    std::sscanf(text, "%hd/%hd/%2hd%hd:%hd:%2hd", &month, &day, &year, &hour, &minute, &second);
    // DOS years count from 1980: 80 .. 99 are 1980 .. 1999, 00 .. 79 are 2000 .. 2079.
    const int dos_year = year >= 80 ? year - 80 : year + 20;
    date = static_cast<uint16_t>((dos_year & 0x7F) << 9 | (month & 0x0F) << 5 | (day & 0x1F));
    time =
        static_cast<uint16_t>((hour & 0x1F) << 11 | (minute & 0x3F) << 5 | ((second / 2) & 0x1F));
}

ParseResult parse_lbr(MemberFile& file, MemberSink& sink, const ParseOptions&) {
    uint8_t entry[ENTRY];
    if (read_bytes(file, entry, sizeof entry) != sizeof entry || entry[0] != IN_USE ||
        le16(entry + INDEX) != 0 || le16(entry + LENGTH) == 0)
        return ParseResult::corrupted;
    const bool text_dates = std::memcmp(entry + NAME, TEXT_DATED_DIRECTORY, 11) == 0;
    if (!text_dates && std::memcmp(entry + NAME, ORDINARY_DIRECTORY, 11) != 0)
        return ParseResult::corrupted;
    const uint32_t entries = uint32_t{le16(entry + LENGTH)} * ENTRIES_PER_SECTOR;
    for (uint32_t i = 1; i < entries; ++i) {
        if (read_bytes(file, entry, sizeof entry) != sizeof entry) return ParseResult::corrupted;
        if (entry[0] == EMPTY) break;
        if (entry[0] != IN_USE) continue;
        uint16_t date = 0;
        uint16_t time = 0;
        if (text_dates) {
            lbr_text_stamp(entry + TEXT_STAMP, date, time);
        } else {
            date = dos_date_of_days(CPM_DAY_ZERO + le16(entry + CPM_DATE));
            time = le16(entry + TIME);
        }
        // A pad count larger than the member is a damaged entry; it leaves the size at 0.
        const int64_t size = int64_t{le16(entry + LENGTH)} * SECTOR - entry[PAD];
        Member member;
        // The name as it stands in the directory, not converted.
        member.as_stored = true;
        member.name = trimmed(entry + NAME, NAME_FIELD);
        member.ext = trimmed(entry + EXT, EXT_FIELD);
        member.date = date;
        member.time = time;
        member.size = size > 0 ? static_cast<uint32_t>(size) : 0;
        if (sink.add_member(member) == Flow::stop) return ParseResult::stopped;
    }
    return ParseResult::done;
}

const ArchiveFormat LBR_FORMAT{"lbradd", LBR_NOT_VALID, parse_lbr};

}  // namespace extract
