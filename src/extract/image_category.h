// What the five image readers (gif.h, bmp.h, pcx.h, jpg.h, tif.h) share: one run of an image
// extractor around a format's header reader, the category that run gives the image file's
// own record, the colour count and the byte helpers of their headers.
//
// An image extractor makes no records: the text of the picture's size and colours replaces
// the category of the record the walk committed last (catalog.nf - 1), the image file's own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "catalog/catalog.h"
#include "extract/archive_members.h"

namespace extract {

// A format's header reader: the category text of the image whose bytes `image` holds, read
// from its position on through the bounded reads of archive_members.h. 0 and the text, or 1
// when the bytes are corrupted or not of the format (nothing shown). The readers are entries
// of their own, so that tests and the fuzz target hand them bytes without a drive.
using ImageReader = int (*)(MemberFile& image, std::string& text);

struct ImageFormat {
    const char* routine;         // "gifadd", as the out-of-memory message names it
    std::string_view corrupted;  // " is corrupted or not a GIF image\n"
    ImageReader read;
};

// The extractor of one format: the question, the file opened, its header read, and then the
// text as the file's category or the corrupted-file report. An ExtractResult: EXTRACT_DONE,
// EXTRACT_SKIPPED, EXTRACT_CANNOT_OPEN, EXTRACT_CORRUPTED, or EXTRACT_STOPPED after running
// out of memory or when memory is low after the copy.
int image_extract(std::string_view search_spec, std::string_view file_name,
                  const ImageFormat& format);

// The text as the record's category, replacing whatever it had (such as the auto-category):
// cut to "Longest allowed category" with the blanks and commas the cut leaves at its end
// dropped; nothing left gives none. 0, or 1 after "Out of memory in <routine>" with indexing
// stopped when the copy does not fit in free memory (the old category then stays).
int set_image_category(catalog::FileRecord& record, std::string_view text, const char* routine);

// The number of colours `bits` bits tell apart, 2 to the power of bits. Reckoned in 64 bits, so
// that 32 bits (true colour with alpha) and 48 bits (16 per channel) still give their count;
// 64 bits and more, which no picture has, give 0.
uint64_t colour_count(uint64_t bits);

// Whether each of the `entries` three-byte (red, green, blue) colour-table entries at `rgb`
// has red, green and blue equal.
bool all_grey(const uint8_t* rgb, std::size_t entries);

// Big-endian fields, for JPEG and for TIFF files in Motorola order.
inline uint16_t be16(const uint8_t* p) {
    return static_cast<uint16_t>((p[0] << 8) | p[1]);
}
inline uint32_t be32(const uint8_t* p) {
    return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
           (static_cast<uint32_t>(p[2]) << 8) | static_cast<uint32_t>(p[3]);
}

}  // namespace extract
