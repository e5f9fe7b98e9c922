/*
 * Gathers long-name pieces from directory entries and joins them into one UTF-8 name. Pieces count
 * down to ordinal 1, each stored at its own place in the buffer. The short entry's checksum then
 * decides whether the name belongs to it.
 */
#include "platform/vfat_names.h"

#include "common/le_bytes.h"
#include "platform/cp437.h"

namespace platform {
namespace {

constexpr uint8_t LAST_PIECE = 0x40;
constexpr uint8_t ORDINAL_MASK = 0x1F;
constexpr std::size_t PIECE_CHECKSUM = 13;
constexpr std::size_t PIECE_TYPE = 12;
constexpr std::size_t CHARACTER_AT[13] = {1, 3, 5, 7, 9, 14, 16, 18, 20, 22, 24, 28, 30};

uint8_t short_name_checksum(const uint8_t* name) {
    uint8_t sum = 0;
    // Rotates the sum right by one bit, then adds the next byte modulo 256; a sum of 0x01 rotates
    // to 0x80.
    for (int k = 0; k < 11; ++k)
        sum = static_cast<uint8_t>(((sum & 1) << 7) + (sum >> 1) + name[k]);
    return sum;
}

}  // namespace

void VfatNameCollector::piece(const uint8_t* e) {
    const int ordinal = e[0] & ORDINAL_MASK;
    if (e[PIECE_TYPE] != 0 || ordinal == 0 || ordinal > MOST_PIECES) {
        reset();
        return;
    }
    // A first byte of 0x43 starts a three-piece name, dropping any unfinished one; pieces 2 and 1
    // must follow with the same checksum.
    if (e[0] & LAST_PIECE) {
        count_ = ordinal;
        checksum_ = e[PIECE_CHECKSUM];
    } else if (ordinal != expected_ || e[PIECE_CHECKSUM] != checksum_) {
        reset();
        return;
    }
    for (int k = 0; k < 13; ++k)
        chars_[(ordinal - 1) * 13 + k] = static_cast<char16_t>(common::le16(e + CHARACTER_AT[k]));
    // Piece 1 leaves 0 here, which name_of takes, with a nonzero count_, as complete.
    expected_ = ordinal - 1;
}

std::optional<std::string> VfatNameCollector::name_of(const uint8_t* short_entry) {
    const bool complete = count_ > 0 && expected_ == 0;
    const bool matches = complete && short_name_checksum(short_entry) == checksum_;
    const int pieces = count_;
    count_ = 0;
    expected_ = 0;
    if (!matches) return std::nullopt;
    std::string name;
    for (int k = 0; k < pieces * 13 && chars_[k] != 0; ++k) {
        // 0xD83D followed by 0xDE00 gives 0x1F600; an unpaired surrogate is passed on as it is.
        char32_t cp = chars_[k];
        // A pair of surrogates is one character beyond the first plane.
        if (cp >= 0xD800 && cp < 0xDC00 && k + 1 < pieces * 13 && chars_[k + 1] >= 0xDC00 &&
            chars_[k + 1] < 0xE000)
            cp = 0x10000 + ((cp - 0xD800) << 10) + (chars_[++k] - 0xDC00);
        append_utf8(name, cp);
    }
    if (name.empty()) return std::nullopt;
    return name;
}

}  // namespace platform
