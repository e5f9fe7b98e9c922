// The TIFF reader: the size, depth and greyness of the first image of a TIFF file, in either
// byte order, from the entries of its first image file directory.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "extract/archive_members.h"

namespace extract {

// The extractor of "TIF" files: the text as the file's category (image_category.h).
int tifadd(std::string_view search_spec, std::string_view file_name, uint16_t setting);

// The text ("640x480x256", "1728x2200, monochrome" without a depth) of the TIFF file whose
// bytes `image` holds: 0, or 1 when it is corrupted or not a TIFF file.
int tif_text(MemberFile& image, std::string& text);

constexpr std::string_view TIF_CORRUPTED = " is corrupted or not a TIF image\n";

}  // namespace extract
