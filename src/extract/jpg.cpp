#include "extract/jpg.h"

#include <cstdio>

#include "extract/image_category.h"

namespace extract {

namespace {

// The file starts with the start-of-image marker FF D8. Segments follow, each a marker and,
// for every marker that comes before the frame header, a length that counts itself and the
// data after it (big-endian throughout):
//
//   +0  FF               marker prefix
//   +1  u8               marker
//   +2  u16              length, so the next marker is at +2 + length
//   +4  ...              data
//
// The baseline frame header, marker C0:
//
//   +4  u8               sample precision (bits per sample)
//   +5  u16              number of lines (the height)
//   +7  u16              samples per line (the width)
//   +9  u8               number of components
//
// Ten bytes are read at every marker, all that a frame header needs.
constexpr std::size_t SEGMENT_READ = 10;
constexpr std::size_t SEGMENT_LENGTH = 2;
constexpr std::size_t PRECISION = 4;
constexpr std::size_t LINES = 5;
constexpr std::size_t SAMPLES_PER_LINE = 7;
constexpr std::size_t COMPONENTS = 9;

constexpr uint8_t MARKER_PREFIX = 0xFF;
constexpr uint8_t START_OF_IMAGE = 0xD8;
constexpr uint8_t BASELINE_FRAME = 0xC0;

}  // namespace

int jpg_text(MemberFile& image, std::string& text) {
    uint8_t start[2];
    if (read_bytes(image, start, sizeof start) != sizeof start || start[0] != MARKER_PREFIX ||
        start[1] != START_OF_IMAGE)
        return 1;
    // A length is at least 1, so every step moves at least 3 bytes on: the walk ends with the
    // bytes.
    for (;;) {
        const int64_t at = static_cast<int64_t>(image.position);
        uint8_t segment[SEGMENT_READ];
        if (read_bytes(image, segment, sizeof segment) != sizeof segment) return 1;
        if (segment[0] != MARKER_PREFIX) return 1;
        if (segment[1] == BASELINE_FRAME) {
            const unsigned components = segment[COMPONENTS];
            char buffer[64];
            std::snprintf(buffer, sizeof buffer, "%ux%ux%u bits%s",
                          unsigned{be16(segment + SAMPLES_PER_LINE)},
                          unsigned{be16(segment + LINES)}, segment[PRECISION] * components,
                          components == 1 ? ", monochrome" : "");
            text = buffer;
            return 0;
        }
        const uint16_t length = be16(segment + SEGMENT_LENGTH);
        if (length == 0) return 1;
        if (!seek_to(image, at + 2 + length)) return 1;
    }
}

const ArchiveFormat JPG_FORMAT{"jpgadd", JPG_CORRUPTED, parse_image<jpg_text>, Makes::category};

}  // namespace extract
