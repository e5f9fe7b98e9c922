// The BMP reader: the size and colour count of a Windows (3 and later) or OS/2 bitmap, from its
// file header and the start of its bitmap header.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "extract/archive_driver.h"
#include "extract/member_file.h"

namespace extract {

// The text ("800x600x16777216") of the bitmap whose bytes `image` holds: 0, or 1 when it is
// corrupted or not a bitmap.
int bmp_text(MemberFile& image, std::string& text);

constexpr std::string_view BMP_CORRUPTED = " is corrupted or not a WIN-3 or OS/2 BMP image\n";

// The extractor of "BMP" files: the text as the file's category.
extern const ArchiveFormat BMP_FORMAT;
inline constexpr auto& bmpadd = extract_with<BMP_FORMAT>;

}  // namespace extract
