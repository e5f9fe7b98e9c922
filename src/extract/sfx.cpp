#include "extract/sfx.h"

#include <algorithm>

#include "common/crc32.h"
#include "common/le_bytes.h"

namespace extract {

namespace {

// The start of an ARJ header as the search tests it:
//
//   +0  0x60 0xEA        header id
//   +2  u16              basic header size n (at most 2600)
//   +4  n bytes          basic header
//   +4+n u32             CRC-32 of the n basic header bytes
constexpr uint8_t ARJ_ID_0 = 0x60;
constexpr uint8_t ARJ_ID_1 = 0xEA;
constexpr std::size_t ARJ_SIZE_FIELD = 2;
constexpr std::size_t ARJ_BASIC_HEADER = 4;

// The start of an LZH header as the search tests it:
//
//   +0  u8               header size
//   +1  u8               header checksum
//   +2  "-lh?-"          method
constexpr std::size_t LZH_METHOD = 2;
constexpr std::size_t LZH_METHOD_LENGTH = 5;

// The positions a forward search may start at: below the length less `room`, and below the
// format's limit.
uint64_t search_end(const MemberFile& file, uint64_t room, uint64_t limit) {
    uint64_t length = 0;
    file_length(file, length);  // an incomplete file is longer still: the limit holds
    return length > room ? std::min(length - room, limit) : 0;
}

bool arj_header_at(MemberFile& file, uint64_t at) {
    uint8_t head[ARJ_BASIC_HEADER];
    if (!seek_to(file, static_cast<int64_t>(at)) ||
        read_bytes(file, head, sizeof head) != sizeof head)
        return false;
    if (head[0] != ARJ_ID_0 || head[1] != ARJ_ID_1) return false;
    const uint16_t size = common::le16(head + ARJ_SIZE_FIELD);
    if (size > ARJ_MAX_BASIC_HEADER) return false;
    uint8_t header[ARJ_MAX_BASIC_HEADER + 4];
    if (read_bytes(file, header, size + 4u) != size + 4u) return false;
    return common::crc32_update(0, header, size) == common::le32(header + size);
}

}  // namespace

bool find_arj_in_program(MemberFile& file, uint64_t& start) {
    const uint64_t end = search_end(file, 2, ARJ_SEARCH_LIMIT);
    // Block by block, each overlapping the last by a byte so that no id pair is cut.
    uint8_t block[MEMBER_READ_BUFFER];
    for (uint64_t at = 0; at < end;) {
        if (!seek_to(file, static_cast<int64_t>(at))) return false;
        const std::size_t n = read_bytes(file, block, sizeof block);
        if (n < 2) return false;
        for (std::size_t i = 0; i + 1 < n && at + i < end; ++i) {
            if (block[i] != ARJ_ID_0 || block[i + 1] != ARJ_ID_1) continue;  // before the CRC
            if (arj_header_at(file, at + i)) {
                start = at + i;
                return true;
            }
        }
        at += n - 1;
    }
    return false;
}

bool find_lzh_in_program(MemberFile& file, uint64_t& start) {
    const uint64_t end = search_end(file, LZH_METHOD_LENGTH, LZH_SEARCH_LIMIT);
    // A header needs its two bytes in front of the method, so the method cannot begin before
    // position 2.
    for (uint64_t p = LZH_METHOD; p < end; ++p) {
        uint8_t m[LZH_METHOD_LENGTH];
        if (!seek_to(file, static_cast<int64_t>(p)) || read_bytes(file, m, sizeof m) != sizeof m)
            return false;
        if (m[0] == '-' && m[1] == 'l' && m[2] == 'h' && m[4] == '-') {
            start = p - LZH_METHOD;
            return true;
        }
    }
    return false;
}

}  // namespace extract
