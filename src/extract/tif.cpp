/*
 * Reduces a TIFF file to one line of text built from the first image directory. tif_text reads the
 * header, which fixes the byte order for all later fields, seeks to the directory and walks its
 * entries in file order. single_value decodes each entry from its own 12 bytes without moving the
 * file position, so the next read lands on the next entry. The collected numbers are formatted at
 * the end, and text is assigned only on success.
 */
#include "extract/tif.h"

#include <cinttypes>
#include <cstdio>

#include "common/le_bytes.h"
#include "extract/image_category.h"

namespace extract {

namespace {

// Header, 8 bytes, in the byte order it names:
//
//   +0  "II" / "MM"      byte order: Intel (little-endian) or Motorola (big-endian)
//   +2  u16              42
//   +4  u32              offset of the first image file directory
//
// Image file directory:
//
//   +0  u16              number of entries
//   +2  12 bytes each    entries:
//                          +0 u16 tag
//                          +2 u16 type: 1 byte, 3 short (16 bits), 4 long (32 bits), ...
//                          +4 u32 count of values
//                          +8 4 bytes: the value itself when it fits, from the first byte
//                             on; else the offset of the values
constexpr std::size_t HEADER_SIZE = 8;
constexpr std::size_t MAGIC = 2;
constexpr std::size_t FIRST_DIRECTORY = 4;
constexpr std::size_t ENTRY_SIZE = 12;
constexpr std::size_t ENTRY_TYPE = 2;
constexpr std::size_t ENTRY_COUNT = 4;
constexpr std::size_t ENTRY_VALUE = 8;

constexpr uint16_t TIFF_MAGIC = 42;

constexpr uint16_t TYPE_BYTE = 1;
constexpr uint16_t TYPE_SHORT = 3;
constexpr uint16_t TYPE_LONG = 4;

constexpr uint16_t TAG_IMAGE_WIDTH = 256;
constexpr uint16_t TAG_IMAGE_LENGTH = 257;
constexpr uint16_t TAG_BITS_PER_SAMPLE = 258;
constexpr uint16_t TAG_PHOTOMETRIC = 262;
constexpr uint16_t TAG_SAMPLES_PER_PIXEL = 277;
constexpr uint16_t TAG_GRAY_RESPONSE_UNIT = 290;
constexpr uint16_t TAG_GRAY_RESPONSE_CURVE = 291;

constexpr uint32_t WHITE_IS_ZERO = 0;
constexpr uint32_t BLACK_IS_ZERO = 1;

struct ByteOrder {
    // Must be set from the first two header bytes before u16 or u32 is used; the default suits
    // "II".
    bool big_endian = false;
    uint16_t u16(const uint8_t* p) const { return big_endian ? be16(p) : common::le16(p); }
    uint32_t u32(const uint8_t* p) const { return big_endian ? be32(p) : common::le32(p); }
};

// An entry's single value; 0 for several values (stored elsewhere) or for other types.
uint32_t single_value(const ByteOrder& order, const uint8_t* entry) {
    // Three samples of 8 bits have a count of 3, so their bit depth comes out as 0 and the text
    // carries no depth.
    if (order.u32(entry + ENTRY_COUNT) > 1) return 0;
    const uint8_t* value = entry + ENTRY_VALUE;
    switch (order.u16(entry + ENTRY_TYPE)) {
        case TYPE_BYTE:
            return value[0];
        case TYPE_SHORT:
            // Short values sit in the first two bytes: a big-endian 8 is 00 08 00 00, which u32
            // would read as 524288.
            return order.u16(value);
        case TYPE_LONG:
            return order.u32(value);
        default:
            return 0;
    }
}

}  // namespace

int tif_text(MemberFile& image, std::string& text) {
    uint8_t header[HEADER_SIZE];
    if (read_bytes(image, header, sizeof header) != sizeof header) return 1;
    ByteOrder order;
    if (header[0] == 'M' && header[1] == 'M')
        order.big_endian = true;
    else if (header[0] != 'I' || header[1] != 'I')
        return 1;
    if (order.u16(header + MAGIC) != TIFF_MAGIC) return 1;
    if (!seek_to(image, order.u32(header + FIRST_DIRECTORY))) return 1;

    uint8_t count[2];
    if (read_bytes(image, count, sizeof count) != sizeof count) return 1;
    uint32_t width = 0, height = 0, bits_per_sample = 0, samples_per_pixel = 0;
    bool grey = false;
    // An empty directory skips the loop and yields "0x0". When a tag is repeated, the last width,
    // height or depth wins, while grey, once set, stays set.
    for (uint16_t n = order.u16(count), i = 0; i < n; ++i) {
        uint8_t entry[ENTRY_SIZE];
        if (read_bytes(image, entry, sizeof entry) != sizeof entry) return 1;
        const uint32_t value = single_value(order, entry);
        switch (order.u16(entry)) {
            case TAG_IMAGE_WIDTH:
                width = value;
                break;
            case TAG_IMAGE_LENGTH:
                height = value;
                break;
            case TAG_BITS_PER_SAMPLE:
                bits_per_sample = value;
                break;
            case TAG_SAMPLES_PER_PIXEL:
                samples_per_pixel = value;
                break;
            case TAG_PHOTOMETRIC:
                if (value == WHITE_IS_ZERO || value == BLACK_IS_ZERO) grey = true;
                break;
            case TAG_GRAY_RESPONSE_UNIT:
            case TAG_GRAY_RESPONSE_CURVE:
                grey = true;
                break;
            default:
                break;
        }
    }
    // The longest text is 21 characters of size, 21 of depth and 12 of ", monochrome", 54 in all,
    // so length stays below the buffer size and the subtractions below cannot wrap.
    char buffer[80];
    int length = std::snprintf(buffer, sizeof buffer, "%" PRIu32 "x%" PRIu32, width, height);
    // Widened before multiplying, since two 32-bit factors can overflow 32 bits. The product is 0
    // when either tag is absent, which leaves out the depth.
    const uint64_t bits = uint64_t{bits_per_sample} * samples_per_pixel;
    if (bits > 0)
        length += std::snprintf(buffer + length, sizeof buffer - static_cast<std::size_t>(length),
                                "x%" PRIu64, colour_count(bits));
    if (grey)
        std::snprintf(buffer + length, sizeof buffer - static_cast<std::size_t>(length),
                      ", monochrome");
    text = buffer;
    return 0;
}

// A const at namespace scope is local to its source file by default; the extern declaration in
// tif.h is what lets other files link to this one.
const ArchiveFormat TIF_FORMAT{"tifadd", TIF_CORRUPTED, parse_image<tif_text>, Makes::category};

}  // namespace extract
