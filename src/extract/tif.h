// The TIFF reader: the size, depth and greyness of the first image of a TIFF file, in either
// byte order, from the entries of its first image file directory.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "extract/archive_driver.h"
#include "extract/member_file.h"

namespace extract {

// The text ("640x480x256", "1728x2200, monochrome" without a depth) of the TIFF file whose
// bytes `image` holds: 0, or 1 when it is corrupted or not a TIFF file.
int tif_text(MemberFile& image, std::string& text);

constexpr std::string_view TIF_CORRUPTED = " is corrupted or not a TIF image\n";

// The extractor of "TIF" files: the text as the file's category.
extern const ArchiveFormat TIF_FORMAT;
inline constexpr auto& tifadd = extract_with<TIF_FORMAT>;

}  // namespace extract
