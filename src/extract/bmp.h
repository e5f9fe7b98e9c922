// The BMP reader: the size and colour count of a Windows (3 and later) or OS/2 bitmap, from its
// file header and the start of its bitmap header.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "extract/archive_members.h"

namespace extract {

// The extractor of "BMP" files: the text as the file's category (image_category.h).
int bmpadd(std::string_view search_spec, std::string_view file_name, uint16_t setting);

// The text ("800x600x16777216") of the bitmap whose bytes `image` holds: 0, or 1 when it is
// corrupted or not a bitmap.
int bmp_text(MemberFile& image, std::string& text);

constexpr std::string_view BMP_CORRUPTED = " is corrupted or not a WIN-3 or OS/2 BMP image\n";

}  // namespace extract
