#include "extract/gif.h"

#include <cinttypes>
#include <cstdio>

#include "common/le_bytes.h"
#include "extract/image_category.h"

namespace extract {

namespace {

using common::le16;

// Header and logical screen descriptor, the first 13 bytes:
//
//   +0  "GIF"            signature
//   +3  "87a" / "89a"    version (not looked at)
//   +6  u16              logical screen width
//   +8  u16              logical screen height
//   +10 u8               flags: bit 7 a global colour table follows; bits 0-2 its size n,
//                        2^(n+1) entries of 3 bytes (red, green, blue)
//   +11 u8               background colour index
//   +12 u8               pixel aspect ratio
//
// Then the global colour table, then blocks, each starting with a byte that says which:
//
//   0x21 label, data sub-blocks    an extension: sub-blocks are a length byte and that many
//                                  bytes, until a length of 0
//   0x2C descriptor (9 bytes)      an image:
//                                    +0 u16 left  +2 u16 top  +4 u16 width  +6 u16 height
//                                    +8 u8 flags, as the screen's, for a local colour table
//   0x3B                           the trailer
constexpr std::size_t HEADER_SIZE = 13;
constexpr std::size_t SCREEN_FLAGS = 10;
constexpr std::size_t DESCRIPTOR_SIZE = 9;
constexpr std::size_t IMAGE_WIDTH = 4;
constexpr std::size_t IMAGE_HEIGHT = 6;
constexpr std::size_t IMAGE_FLAGS = 8;

constexpr uint8_t COLOUR_TABLE_FLAG = 0x80;
constexpr uint8_t COLOUR_TABLE_SIZE = 0x07;
constexpr uint8_t EXTENSION_INTRODUCER = 0x21;
constexpr uint8_t IMAGE_SEPARATOR = 0x2C;

struct ColourTable {
    uint64_t colours = 0;  // 0 while none has been read
    bool grey = false;
};

// The colour table that the flags byte announces, read from the position on.
bool read_colour_table(MemberFile& image, uint8_t flags, ColourTable& table) {
    if (!(flags & COLOUR_TABLE_FLAG)) return true;
    const std::size_t entries = std::size_t{2} << (flags & COLOUR_TABLE_SIZE);
    uint8_t rgb[3 * 256];
    if (read_bytes(image, rgb, 3 * entries) != 3 * entries) return false;
    table.colours = entries;
    table.grey = all_grey(rgb, entries);
    return true;
}

// The data sub-blocks of an extension, from its first length byte to the closing 0.
bool skip_sub_blocks(MemberFile& image) {
    uint8_t block[255];
    for (;;) {
        uint8_t length = 0;
        if (read_bytes(image, &length, 1) != 1) return false;
        if (length == 0) return true;
        if (read_bytes(image, block, length) != length) return false;
    }
}

}  // namespace

int gif_text(MemberFile& image, std::string& text) {
    uint8_t header[HEADER_SIZE];
    if (read_bytes(image, header, sizeof header) != sizeof header) return 1;
    if (header[0] != 'G' || header[1] != 'I' || header[2] != 'F') return 1;
    ColourTable table;
    if (!read_colour_table(image, header[SCREEN_FLAGS], table)) return 1;

    // Every block consumes at least its introducer, so the loop ends with the bytes.
    for (;;) {
        uint8_t introducer = 0;
        if (read_bytes(image, &introducer, 1) != 1) return 1;
        if (introducer == EXTENSION_INTRODUCER) {
            uint8_t label = 0;
            if (read_bytes(image, &label, 1) != 1 || !skip_sub_blocks(image)) return 1;
            continue;
        }
        if (introducer != IMAGE_SEPARATOR) return 1;  // the trailer too: no image at all
        uint8_t descriptor[DESCRIPTOR_SIZE];
        if (read_bytes(image, descriptor, sizeof descriptor) != sizeof descriptor) return 1;
        if (!read_colour_table(image, descriptor[IMAGE_FLAGS], table)) return 1;
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%ux%ux%" PRIu64 "%s",
                      unsigned{le16(descriptor + IMAGE_WIDTH)},
                      unsigned{le16(descriptor + IMAGE_HEIGHT)}, table.colours,
                      table.colours != 0 && table.grey ? ", monochrome" : "");
        text = buffer;
        return 0;
    }
}

const ArchiveFormat GIF_FORMAT{"gifadd", GIF_CORRUPTED, parse_image<gif_text>, Makes::category};

}  // namespace extract
