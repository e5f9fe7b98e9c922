#include "extract/pcx.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>

#include "common/le_bytes.h"
#include "extract/image_category.h"

namespace extract {

namespace {

using common::le16;

// The header, 128 bytes:
//
//   +0  u8               manufacturer, 0x0A
//   +1  u8               version
//   +2  u8               encoding (1, run-length)
//   +3  u8               bits per pixel in each plane
//   +4  u16 Xmin         +6  u16 Ymin         +8  u16 Xmax         +10 u16 Ymax
//   +12 u16              horizontal resolution
//   +14 u16              vertical resolution
//   +16 16 x 3 bytes     header palette (red, green, blue), the colours of pictures of up
//                        to 16 colours
//   +64 u8               reserved
//   +65 u8               colour planes
//   +66 u16              bytes per line in a plane
//   +68 u16              palette information: 1 colour or black and white, 2 grey scale
//   +70 ...              filler to 128
constexpr std::size_t HEADER_SIZE = 128;
constexpr std::size_t BITS_PER_PIXEL = 3;
constexpr std::size_t X_MIN = 4;
constexpr std::size_t Y_MIN = 6;
constexpr std::size_t X_MAX = 8;
constexpr std::size_t Y_MAX = 10;
constexpr std::size_t HEADER_PALETTE = 16;
constexpr std::size_t PLANES = 65;
constexpr std::size_t PALETTE_INFO = 68;

constexpr uint8_t MANUFACTURER = 0x0A;
constexpr uint16_t GREY_SCALE = 2;
constexpr uint64_t HEADER_PALETTE_ENTRIES = 16;
// Beyond 8 bits a pixel is its colour, with no palette: the header palette then holds
// nothing (ImageMagick leaves it zero), and telling grey from it would call every
// true-colour picture monochrome.
constexpr unsigned PALETTED_BITS = 8;

}  // namespace

int pcx_text(MemberFile& image, std::string& text) {
    uint8_t header[HEADER_SIZE];
    if (read_bytes(image, header, sizeof header) != sizeof header) return 1;
    if (header[0] != MANUFACTURER) return 1;
    const int width = int{le16(header + X_MAX)} - int{le16(header + X_MIN)} + 1;
    const int height = int{le16(header + Y_MAX)} - int{le16(header + Y_MIN)} + 1;
    unsigned bits = header[BITS_PER_PIXEL];
    if (header[PLANES] != 0) bits *= header[PLANES];
    const uint64_t colours = colour_count(bits);

    const char* grey = "";
    if (le16(header + PALETTE_INFO) == GREY_SCALE)
        grey = ", grayscale";
    else if (bits <= PALETTED_BITS &&
             all_grey(header + HEADER_PALETTE, std::min(colours, HEADER_PALETTE_ENTRIES)))
        grey = ", monochrome";
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%dx%dx%" PRIu64 "%s", width, height, colours, grey);
    text = buffer;
    return 0;
}

const ArchiveFormat PCX_FORMAT{"pcxadd", PCX_CORRUPTED, parse_image<pcx_text>, Makes::category};

}  // namespace extract
