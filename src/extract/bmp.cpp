#include "extract/bmp.h"

#include <cinttypes>
#include <cstdio>

#include "common/le_bytes.h"
#include "extract/image_category.h"

namespace extract {

namespace {

using common::le16;
using common::le32;

// File header, then the first fields of the bitmap header:
//
//   +0  "BM"             signature
//   +2  u32              file size
//   +6  u32              reserved
//   +10 u32              offset of the pixels
//   +14 u32              size of the bitmap header: 12 for OS/2 1.x, 40 for Windows 3, 64
//                        for OS/2 2.x, 108 and 124 for later Windows
//
// OS/2 1.x (a header size below 16):
//
//   +18 u16 width        +20 u16 height       +22 u16 planes       +24 u16 bits per pixel
//
// Windows 3 and all later headers:
//
//   +18 s32 width        +22 s32 height (negative when the rows are stored top down)
//   +26 u16 planes       +28 u16 bits per pixel
//
// 54 bytes hold a Windows 3 file header and bitmap header. An OS/2 1.x bitmap may be shorter
// than that in all (a 1x1 picture with its two colours takes 36 bytes), so only the fields
// read are required to be there.
constexpr std::size_t HEADER_READ = 54;
constexpr std::size_t BITMAP_HEADER_SIZE = 14;
constexpr std::size_t OS2_WIDTH = 18;
constexpr std::size_t OS2_HEIGHT = 20;
constexpr std::size_t OS2_BIT_COUNT = 24;
constexpr std::size_t WIN_WIDTH = 18;
constexpr std::size_t WIN_HEIGHT = 22;
constexpr std::size_t WIN_BIT_COUNT = 28;

constexpr uint32_t SMALLEST_HEADER = 12;
constexpr uint32_t WINDOWS_HEADER = 16;  // this size and more have 32-bit width and height

}  // namespace

int bmp_text(MemberFile& image, std::string& text) {
    uint8_t header[HEADER_READ];
    const std::size_t got = read_bytes(image, header, sizeof header);
    if (got < BITMAP_HEADER_SIZE + 4 || header[0] != 'B' || header[1] != 'M') return 1;
    const uint32_t header_size = le32(header + BITMAP_HEADER_SIZE);
    if (header_size < SMALLEST_HEADER) return 1;

    unsigned width = 0;
    unsigned height = 0;
    unsigned bits = 0;
    if (header_size < WINDOWS_HEADER) {
        if (got < OS2_BIT_COUNT + 2) return 1;
        width = le16(header + OS2_WIDTH);
        height = le16(header + OS2_HEIGHT);
        bits = le16(header + OS2_BIT_COUNT);
    } else {
        if (got < WIN_BIT_COUNT + 2) return 1;
        width = le32(header + WIN_WIDTH) & 0xFFFF;
        // A top-down bitmap stores its height negated; the picture is as high either way.
        uint32_t rows = le32(header + WIN_HEIGHT);
        if (rows & 0x80000000u) rows = 0u - rows;
        height = rows & 0xFFFF;
        bits = le16(header + WIN_BIT_COUNT);
    }
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%ux%ux%" PRIu64, width, height, colour_count(bits));
    text = buffer;
    return 0;
}

const ArchiveFormat BMP_FORMAT{"bmpadd", BMP_CORRUPTED, parse_image<bmp_text>, Makes::category};

}  // namespace extract
