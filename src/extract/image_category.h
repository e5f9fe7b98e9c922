// What the five image readers (gif.h, bmp.h, pcx.h, jpg.h, tif.h) share: the form of a
// format's header reader, the parser that hands its text to the sink as the file's category,
// the colour count and the byte helpers of their headers.
//
// An image reader makes no records: the text of the picture's size and colours replaces the
// category of the image file's own record (the sink's set_category).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "extract/member_file.h"
#include "extract/member_sink.h"

namespace extract {

// A format's header reader: the category text of the image whose bytes `image` holds, read
// from its position on through the bounded reads of member_file.h. 0 and the text, or 1
// when the bytes are corrupted or not of the format (nothing shown). The readers are entries
// of their own, so that tests and the fuzz target hand them bytes without a sink.
using ImageReader = int (*)(MemberFile& image, std::string& text);

// The parser of an image format: the header reader's text handed to the sink.
template <ImageReader READ>
ParseResult parse_image(MemberFile& image, MemberSink& sink, const ParseOptions&) {
    std::string text;
    if (READ(image, text) != 0) return ParseResult::corrupted;
    return sink.set_category(text) == Flow::go_on ? ParseResult::done : ParseResult::stopped;
}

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
